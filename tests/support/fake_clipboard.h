// A Clipboard that keeps what is written on it and answers at once: written when the test
// leaves it present and working, refused otherwise.
#pragma once

#include <string>
#include <vector>

#include "platform/clipboard.h"

namespace zl::test {

class FakeClipboard : public Clipboard {
public:
    bool present = true;
    bool works = true;
    std::string text;                // the clipboard's content
    std::vector<std::string> asked;  // every text the game tried to write, in order

    bool available() override { return present; }
    void writeText(std::string_view wanted, Done done) override {
        asked.emplace_back(wanted);
        bool written = present && works;
        if (written) text = wanted;
        if (done) done(written);
    }
};

}  // namespace zl::test
