// A Share sheet that keeps what it was given and answers at once with the outcome the test
// chose; without a share sheet every request fails.
#pragma once

#include <vector>

#include "platform/share.h"

namespace zl::test {

class FakeShare : public Share {
public:
    bool present = true;
    ShareOutcome outcome = ShareOutcome::shared;
    std::vector<ShareData> requests;

    bool available() override { return present; }
    void share(const ShareData& data, Done done) override {
        requests.push_back(data);
        if (done) done(present ? outcome : ShareOutcome::failed);
    }
};

}  // namespace zl::test
