// The application configuration the host starts from: identity, window, policy, file table,
// permissions and updater settings. Built once at start on a worker thread with a large stack.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "host/file_table.h"
#include "host/identity.h"
#include "host/updater.h"

namespace zl::host {

struct AppConfig {
    WindowSettings window;
    FileTable files;
    std::string localScheme;            // "zephlark"
    std::string localOrigin;            // "zephlark://zephlark.localhost"
    std::string contentSecurityPolicy;  // sent with the entry document
    UpdaterSettings updater;
};

struct ConfigInputs {
    FileTable files;
    ScriptHashes scriptHashes;
    std::string_view localScheme;
    std::string_view localHost;
    std::string_view gameServerOrigin;
    std::string_view makerSite;
    std::string_view updaterPublicKey;
};

struct ConfigBuild {
    std::optional<AppConfig> config;
    std::string error;  // why there is no configuration
};

ConfigBuild buildConfig(const ConfigInputs& inputs);

// Runs work on a new thread with an 8 MiB stack and waits for it.
// False when no such thread could be created (the work then has not run).
bool runWithLargeStack(const std::function<void()>& work);

}  // namespace zl::host
