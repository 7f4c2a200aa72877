// The host's own commands: app identity, read-only window queries and the URL opener.
#include "host/commands.h"

#include <utility>

#include "host/identity.h"
#include "host/permissions.h"

namespace zl::host {

namespace {

// A read-only query answered from a snapshot of the window.
template <typename Read>
CommandHandler windowQuery(const std::function<WindowState()>& state, Read read) {
    // The state function is copied into the handler and called for every request, so the answer
    // shows the window as it is then. The copy is needed because facilities is gone once
    // addHostCommands returns.
    return [state, read](const json&, Reply reply) { reply(CallResult::success(read(state()))); };
}

// Builds a JSON object: size(800, 600) gives {"width":800,"height":600}.
json size(int width, int height) { return {{"width", width}, {"height", height}}; }

}  // namespace

void addHostCommands(CommandRouter& router, HostFacilities facilities) {
    // The value becomes JSON once, at registration, and the handler keeps its own copy; later
    // calls repeat it even if its source has changed or gone.
    auto constant = [](json value) {
        return [value](const json&, Reply reply) { reply(CallResult::success(value)); };
    };
    router.add("app.version", constant(appVersion));
    router.add("app.identifier", constant(appIdentifier));
    router.add("app.shell_version", constant(facilities.shellVersion));
    router.add("app.supports_multiple_windows", constant(false));

    const auto& state = facilities.windowState;
    router.add("window.title", windowQuery(state, [](const WindowState& w) { return json(w.title); }));
    router.add("window.inner_size",
               windowQuery(state, [](const WindowState& w) { return size(w.width, w.height); }));
    router.add("window.outer_size", windowQuery(state, [](const WindowState& w) {
                   return size(w.outerWidth, w.outerHeight);
               }));
    router.add("window.outer_position", windowQuery(state, [](const WindowState& w) {
                   return json{{"x", w.x}, {"y", w.y}};
               }));
    router.add("window.scale_factor",
               windowQuery(state, [](const WindowState& w) { return json(w.scaleFactor); }));
    // Each pair joins a command to the bool member it reports, so one loop can register them all:
    // for window.is_focused, w.*flag reads w.focused.
    const std::pair<const char*, bool WindowState::*> flags[] = {
        {"window.is_focused", &WindowState::focused},
        {"window.is_maximized", &WindowState::maximized},
        {"window.is_minimized", &WindowState::minimized},
        {"window.is_fullscreen", &WindowState::fullscreen},
        {"window.is_visible", &WindowState::visible},
    };
    // The member pointer is copied into each handler, because the loop's variables end long before
    // the page asks.
    for (auto [command, flag] : flags)
        router.add(command, windowQuery(state, [flag = flag](const WindowState& w) { return json(w.*flag); }));
    // These answers are fixed and never ask the window for its state.
    for (const char* always : {"window.is_resizable", "window.is_maximizable",
                               "window.is_minimizable", "window.is_closable",
                               "window.is_decorated", "window.is_enabled"})
        router.add(always, constant(true));
    router.add("window.is_always_on_top", constant(false));

    // The opener must not be an empty function, since calling one throws; runHost passes the
    // shell's own opener when no hook replaces it.
    router.add("opener.open_url", [open = facilities.openUrl](const json& args, Reply reply) {
        auto url = args.find("url");
        // The end test has to come first, as url may be read only when the key was found.
        if (url == args.end() || !url->is_string())
            return reply(CallResult::failure("open_url needs a url"));
        std::string address = url->get<std::string>();
        // The address is tested before the opener sees it, so a replaced opener gets the same
        // filtering as the system's.
        if (!isOpenableAddress(address))
            return reply(CallResult::failure("opening " + address + " is not allowed"));
        std::string refusal = open(address);
        // An empty refusal means the address was handed over, and the page receives null; other
        // text becomes the error of the failed call.
        reply(refusal.empty() ? CallResult::success(nullptr) : CallResult::failure(refusal));
    });
}

}  // namespace zl::host
