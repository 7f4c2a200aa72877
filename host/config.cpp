// The application configuration and the large-stack thread it is built on.
#include "host/config.h"

#include <pthread.h>

#include "host/minisign.h"
#include "host/policy.h"

namespace zl::host {

// Checks the inputs, assembles the application configuration from them, and offers a thread with a
// larger stack to do so on. buildConfig stops at the first input it rejects and returns an error
// without a configuration; the origin, policy and updater settings are derived only after these
// checks. It does not pick its own stack: the caller wraps it in runWithLargeStack.
ConfigBuild buildConfig(const ConfigInputs& inputs) {
    AppConfig config;
    // A FileTable is a span, so no entry is copied and the table must outlive the configuration.
    config.files = inputs.files;
    if (!findFile(inputs.files, config.window.page))
        return {{}, "the embedded files hold no " + std::string(config.window.page)};
    if (inputs.localScheme.empty() || inputs.localHost.empty())
        return {{}, "the local asset origin is not set"};
    if (inputs.gameServerOrigin.empty()) return {{}, "the game server origin is not set"};
    if (!parsePublicKey(inputs.updaterPublicKey))
        return {{}, "the updater's public key is not a minisign public key"};

    config.localScheme = inputs.localScheme;
    config.localOrigin = std::string(inputs.localScheme) + "://" + std::string(inputs.localHost);
    std::string_view connectOrigins[] = {inputs.makerSite, inputs.gameServerOrigin};
    config.contentSecurityPolicy = contentSecurityPolicy({inputs.scriptHashes, connectOrigins});
    config.updater = {std::string(inputs.gameServerOrigin) + std::string(updateEndpointPath),
                      std::string(inputs.updaterPublicKey), std::string(updateTarget),
                      std::string(appVersion)};
    return {std::move(config), {}};
}

bool runWithLargeStack(const std::function<void()>& work) {
    constexpr size_t stackBytes = 8 * 1024 * 1024;
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) return false;
    pthread_t thread;
    bool started = pthread_attr_setstacksize(&attributes, stackBytes) == 0 &&
                   pthread_create(
                       &thread, &attributes,
                       [](void* job) -> void* {
                           (*static_cast<const std::function<void()>*>(job))();
                           return nullptr;
                       },
                       const_cast<std::function<void()>*>(&work)) == 0;
    pthread_attr_destroy(&attributes);
    // The thread reaches work through a pointer to the caller's object, so returning before the
    // join could leave it dangling. An exception that escapes work is not passed back here.
    if (started) pthread_join(thread, nullptr);
    return started;
}

}  // namespace zl::host
