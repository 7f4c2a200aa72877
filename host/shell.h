// The web-view shell behind the host: one window with a web view, the embedded files served on
// the local origin, the page bridge, and the system facilities the commands need. One backend
// per platform (gtk/ on Linux); the rest of the host only sees this interface.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "host/bridge.h"
#include "host/commands.h"
#include "host/config.h"
#include "host/updater.h"

namespace zl::host {

class Shell {
public:
    virtual ~Shell() = default;

    // Creates the window "main", serves the files, loads the page and runs until the window
    // closes. Answers "" after a normal close, else why the window could not be opened.
    virtual std::string run(const AppConfig& config, const CommandRouter& router) = 0;

    virtual WindowState windowState() const = 0;
    virtual std::string shellVersion() const = 0;
    // The system's URL opener: "" once the address is handed over, else the refusal.
    virtual std::string openUrl(const std::string& address) = 0;
    // See HttpGet (host/updater.h).
    virtual CancelGet httpGet(const std::string& url, size_t maxBytes, std::function<void(HttpAnswer)> done) = 0;
    // Runs a verified installer in passive mode and ends the program with status 0.
    virtual std::string launchInstaller(const std::string& installer) = 0;
};

// The backend of this platform. Fails (nullptr) when no display can be opened.
std::unique_ptr<Shell> makeShell(int& argc, char**& argv);

}  // namespace zl::host
