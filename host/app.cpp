// The host's start-up: configuration, shell, commands, run.
#include "host/app.h"

#include <cstdio>

#include "host/updater.h"
#include "platform/settings.h"

namespace zl::host {

namespace {

// A failed start ends the program with this status and a message on stderr; no window stays.
constexpr int failedStartStatus = 101;

// Returns the status instead of exiting, so the caller's locals, the shell among them, are
// destroyed on the way out.
int fail(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    return failedStartStatus;
}

ConfigInputs builtInInputs() {
    return {embeddedFiles(),          embeddedScriptHashes(),     settings::localAssetScheme,
            settings::localAssetHost, settings::gameServerOrigin, settings::makerSite,
            settings::updaterPublicKey};
}

}  // namespace

int runHost(int argc, char** argv, const StartHooks& hooks) {
    // The worker thread fills this by reference. No lock is needed, because runWithLargeStack
    // waits for the thread before it returns; when it answers false the build never ran.
    ConfigBuild built;
    if (!runWithLargeStack([&] { built = buildConfig(builtInInputs()); }))
        return fail("unable to create thread with 8MiB stack");
    if (!built.config) return fail("zephlark could not build its configuration: " + built.error);
    AppConfig config = std::move(*built.config);
    // The hook changes the configuration before the updater and the shell receive it, so a
    // replaced endpoint or key is already in place for both.
    if (hooks.adjustConfig) hooks.adjustConfig(config);

    std::unique_ptr<Shell> shell = makeShell(argc, argv);
    if (!shell) return fail("zephlark could not start: no display to open a window on");
    Shell& ui = *shell;

    // The router and the updater are declared after the shell and so are destroyed before it: the
    // ui reference held by their callbacks stays valid for as long as they exist.
    CommandRouter router;
    OpenUrl openUrl = hooks.openUrl ? hooks.openUrl
                                    : [&ui](const std::string& address) { return ui.openUrl(address); };
    addHostCommands(router, {[&ui] { return ui.windowState(); }, openUrl, ui.shellVersion()});
    Updater updater(
        config.updater,
        [&ui](const std::string& url, size_t maxBytes, std::function<void(HttpAnswer)> done) {
            return ui.httpGet(url, maxBytes, std::move(done));
        },
        [&ui](const std::string& installer) { return ui.launchInstaller(installer); });
    addUpdaterCommands(router, updater);
    if (hooks.onShell) hooks.onShell(ui);

    // The router is passed as const, so every command has to be added before this call. An empty
    // answer is an ordinary end.
    std::string error = ui.run(config, router);
    if (!error.empty()) return fail("zephlark could not start: " + error);
    return 0;
}

}  // namespace zl::host
