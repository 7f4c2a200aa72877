// The self-updater: asks the update endpoint for a newer release, downloads its installer,
// verifies the installer's signature and only then hands it to the platform to run.
// The network and the launch are the backend's (injected), so the rules stay here.
// Every failure answers with an error and changes nothing.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "host/bridge.h"
#include "host/minisign.h"
#include "host/release.h"

namespace zl::host {

struct HttpAnswer {
    int status = 0;     // 0 when no answer came
    std::string body;
    std::string error;  // why no answer came
};

// Ends a GET still on its way; its answer then never comes. Harmless once it has come.
using CancelGet = std::function<void()>;
// GET the address, bypassing caches; answers once, on the host's main thread, unless cancelled.
// An answer longer than maxBytes is dropped unread (status 0) instead of being held in memory,
// and one that stalls (no byte for downloadStallTime, the wait for the headers included) ends
// with an error (status 0).
using HttpGet = std::function<CancelGet(const std::string& url, size_t maxBytes, std::function<void(HttpAnswer)>)>;
inline constexpr std::chrono::seconds downloadStallTime{30};

// Far above the manifest and the installer this program publishes, far below what would strain
// the machine: the whole installer is held in memory until its signature is checked.
inline constexpr size_t maxManifestBytes = 1 << 20;
inline constexpr size_t maxInstallerBytes = size_t(64) << 20;
// Runs a verified installer in passive mode and ends the program (status 0) on success;
// returns the reason when the installer could not be started.
using LaunchInstaller = std::function<std::string(const std::string& installer)>;

struct UpdaterSettings {
    std::string endpoint;        // the release manifest's address
    std::string publicKey;       // base64 of the two-line public-key file
    std::string target;          // "linux-x86_64", "windows-x86_64"
    std::string runningVersion;  // "0.2.4"
};

class Updater {
public:
    Updater(UpdaterSettings settings, HttpGet get, LaunchInstaller launch);

    // null when no newer version is offered, else {version, currentVersion, date, body, rawJson}.
    void check(Reply reply);
    // Fetches and verifies the installer of the release the last check offered.
    void download(Reply reply);
    // Runs the verified installer; on success the program ends.
    void install(Reply reply);
    void downloadAndInstall(Reply reply);
    // Forgets the offered release and any downloaded installer, and ends a check or download
    // still on its way (its call fails).
    void close(Reply reply);

private:
    // The one GET the updater has on its way at a time; `closed` answers its call should the
    // update be closed first.
    struct Fetch {
        CancelGet cancel;
        std::function<void()> closed;
    };
    void startFetch(const std::string& url, size_t maxBytes, std::function<void(HttpAnswer)> done,
                    std::function<void()> closed);
    void fetchInstaller(std::function<void(std::string error)> done);

    UpdaterSettings settings_;
    HttpGet get_;
    LaunchInstaller launch_;
    std::optional<Release> offered_;
    std::optional<std::string> verified_;  // an installer whose signature checked out
    std::optional<Fetch> fetch_;
    unsigned fetches_ = 0;  // tells a GET's answer from a closed one's
};

// Registers the updater's commands ("updater.check", ...) with the router.
void addUpdaterCommands(CommandRouter& router, Updater& updater);

}  // namespace zl::host
