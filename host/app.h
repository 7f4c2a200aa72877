// The host's start-up, shared by the program and its test build: configuration on a worker
// thread with a large stack, then the shell with its commands, until the window closes.
#pragma once

#include <functional>

#include "host/commands.h"
#include "host/config.h"
#include "host/shell.h"

namespace zl::host {

// What a test build may change; the program itself passes none.
struct StartHooks {
    std::function<void(AppConfig&)> adjustConfig;  // e.g. a local update endpoint and test key
    OpenUrl openUrl;                               // replaces the system's URL opener
    std::function<void(Shell&)> onShell;           // attach a driver to the shell
};

// Returns the program's exit status.
int runHost(int argc, char** argv, const StartHooks& hooks);

}  // namespace zl::host
