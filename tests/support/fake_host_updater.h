// The desktop host's updater for tests: offers a version (or nothing, or fails) and records
// whether the game asked to install; answers at once.
#pragma once

#include "platform/host_updater.h"

namespace zl::test {

class FakeHostUpdater : public HostUpdater {
public:
    UpdateOffer offer;                        // what check answers
    std::optional<std::string> installError;  // none: the install call returns
    int installs = 0;

    void check(CheckDone done) override { done(offer); }
    void downloadAndInstall(InstallDone done) override {
        ++installs;
        done(installError);
    }
};

}  // namespace zl::test
