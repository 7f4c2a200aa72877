// The host's own commands for the page, beside the updater's: what the page may read about the
// app and its window, and the URL opener. The shell backend supplies the live window state and
// the system's opener.
#pragma once

#include <functional>
#include <string>

#include "host/bridge.h"

namespace zl::host {

struct WindowState {
    std::string title;
    int x = 0, y = 0;                  // outer position, logical pixels
    int width = 0, height = 0;         // inner size, logical pixels
    int outerWidth = 0, outerHeight = 0;
    double scaleFactor = 1;
    bool focused = false, maximized = false, minimized = false, fullscreen = false,
         visible = false;
};

// Hands the address to the system; answers the reason when it refused, else "".
using OpenUrl = std::function<std::string(const std::string& address)>;

struct HostFacilities {
    std::function<WindowState()> windowState;
    OpenUrl openUrl;
    std::string shellVersion;  // the web view engine's version
};

void addHostCommands(CommandRouter& router, HostFacilities facilities);

}  // namespace zl::host
