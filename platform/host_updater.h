// The HostUpdater port: the desktop host's self-updater, through its binding module (check, then
// download-and-install). The host verifies and runs the installer and ends the program on
// success, so a successful install may never answer. Answers come later, on the game's thread.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace zl {

struct UpdateOffer {
    std::optional<std::string> error{};    // the check failed, with this message
    std::optional<std::string> version{};  // the offered newer version; none: nothing newer
};

class HostUpdater {
public:
    using CheckDone = std::function<void(const UpdateOffer& offer)>;
    using InstallDone = std::function<void(const std::optional<std::string>& error)>;  // none: returned

    virtual ~HostUpdater() = default;
    virtual void check(CheckDone done) = 0;
    virtual void downloadAndInstall(InstallDone done) = 0;  // installs the offer of the last check
};

}  // namespace zl
