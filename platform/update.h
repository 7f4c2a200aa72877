// The update check: the desktop host's self-updater, the Android shell's live update of the
// game's files, nothing on the web; and when it runs (once per start, after a delay, outside
// debug mode). The outcome is a text: "current", "installing", "switching", "queued",
// "no-plugin", "no-manifest", "web", or "error: " and the failure's message.
//
// The Android shell's live-update module, as this program calls it (every answer a promise):
//   notifyAppReady()                      the running files started well: keep them
//   list() -> { bundles: [{ id, version, status }] }   the downloaded bundles
//   set({ id })                           switch to a bundle now
//   download({ url, version, checksum }) -> { id, version, status }   checksum: the sha256
//   next({ id })                          start a bundle at the next launch
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/host_updater.h"
#include "platform/http.h"
#include "platform/page.h"
#include "platform/settings.h"
#include "platform/store.h"

namespace zl {

inline constexpr std::string_view updateTriedPrefix = "quolma.update.tried.";

struct UpdatePorts {
    Page& page;
    Http& http;
    Store& store;
    HostUpdater& updater;
};

// The layer's messages. clearNotice takes a notice down again when the install it announced
// failed, so that the game goes on; it may be empty.
struct UpdateMessages {
    std::function<void(std::string_view text)> notice;
    std::function<void(std::string_view text)> toast;
    std::function<void()> clearNotice{};
};

struct UpdateCheck {
    std::string game;     // "zephlark"
    std::string title;    // shown in the toast and the notice
    std::string version;  // the running version
    UpdateMessages messages;
    std::string base{};  // where "/updates/..." is requested; empty: serverBase
};

using UpdateDone = std::function<void(const std::string& outcome)>;

// Checks once; done gets the outcome (none when a switch or an install ends the page first).
void checkForUpdate(UpdatePorts ports, const UpdateCheck& check, UpdateDone done);

// The build's switches (settings.h): off in a release.
struct UpdateSwitches {
    bool noUpdates = settings::noUpdates;
    std::string base{settings::updateBase};    // empty: serverBase
    std::string delay{settings::updateDelay};  // milliseconds; empty, zero or not a number: 2500
};
double updateDelayMs(std::string_view delay);

// At the layer's start: publishes __qmVersion; outside debug mode and unless the build switches
// updates off, runs checkForUpdate once after the delay and hands its outcome to status (the
// layer's updateStatus) and to __qmUpdate. check.base is the build's switch here.
void scheduleUpdateCheck(UpdatePorts ports, Clock& clock, bool debug, UpdateCheck check,
                         std::function<void(const std::string& outcome)> status, UpdateSwitches switches = {});

}  // namespace zl
