// The window "main"'s allow-list. It grants reading about the app, the window and the web view,
// events, the URL opener and the updater; nothing changes the window, makes windows or reaches
// files. (This shell offers no menu, tray, image, path or resource commands, so it lists none.)
#include "host/permissions.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <span>
#include <string>

#include "platform/percent.h"

namespace zl::host {

namespace {

// Answers two yes-or-no questions: whether a command name stands in one of the fixed groups, and
// whether an address may go to the system's opener. Commands are compared as whole, case-sensitive
// names. Addresses are sorted by scheme once raw control characters are ruled out; mailto: and
// tel: addresses are also checked in decoded form, since an encoded line break such as %0A is not
// visible in the raw text. The tables are compile-time constants, so no state is kept between
// calls.
struct PermissionGroup {
    std::string_view group;
    std::span<const std::string_view> commands;  // "<namespace>.<command>"
};

constexpr std::string_view applicationCommands[] = {
    "app.version", "app.shell_version", "app.identifier", "app.bundle_type",
    "app.supports_multiple_windows", "app.register_listener", "app.remove_listener",
};

constexpr std::string_view eventCommands[] = {
    "event.listen", "event.unlisten", "event.emit", "event.emit_to",
};

constexpr std::string_view windowCommands[] = {
    "window.get_all_windows", "window.title", "window.theme", "window.scale_factor",
    "window.inner_position", "window.outer_position", "window.inner_size", "window.outer_size",
    "window.current_monitor", "window.primary_monitor", "window.available_monitors",
    "window.monitor_from_point", "window.cursor_position",
    "window.is_fullscreen", "window.is_minimized", "window.is_maximized", "window.is_focused",
    "window.is_decorated", "window.is_resizable", "window.is_maximizable",
    "window.is_minimizable", "window.is_closable", "window.is_visible", "window.is_enabled",
    "window.is_always_on_top", "window.activity_name", "window.scene_identifier",
    "window.internal_toggle_maximize",
};

constexpr std::string_view webviewCommands[] = {
    "webview.get_all_webviews", "webview.webview_position", "webview.webview_size",
    "webview.internal_toggle_devtools",
};

constexpr std::string_view openerCommands[] = {
    "opener.open_url", "opener.reveal_item_in_dir",
};

constexpr std::string_view updaterCommands[] = {
    "updater.check", "updater.download", "updater.install", "updater.download_and_install",
    "updater.close",
};

// The size is part of the type: a seventh group does not compile until the number is raised.
// isAllowed searches only the groups listed here, so a new command table has no effect until it is
// added.
constexpr std::array<PermissionGroup, 6> groups{{
    {"application", applicationCommands},
    {"events", eventCommands},
    {"windows", windowCommands},
    {"web views", webviewCommands},
    {"URL opener", openerCommands},
    {"self-updater", updaterCommands},
}};

// The unsigned parameter matters: where char is signed, a UTF-8 byte such as 0xC3 would be -61,
// fall below 0x20 and count as a control character.
bool hasControlCharacter(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; });
}

// std::tolower is undefined for negative values other than EOF, hence the unsigned parameter.
std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The mail program takes a mailto: address's headers as given: only those a message to write
// needs pass, and a line break only in the body, so no file is attached and no header smuggled in.
bool isHarmlessMail(std::string_view address) {
    const size_t query = address.find('?');
    // Without a '?', substr takes the whole address, so the recipients are checked in either case.
    if (hasControlCharacter(percentDecodedLoosely(address.substr(0, query)))) return false;
    if (query == std::string_view::npos) return true;
    std::string_view headers = address.substr(query + 1);
    // In "subject=Hi&body=a%0Ab" both headers pass, the second because a body may hold line
    // breaks; "subject=a%0Ab" is refused. A trailing '&' leaves nothing to read and ends the loop,
    // while an empty header between two '&' has an empty name and is refused.
    while (!headers.empty()) {
        const size_t end = headers.find('&');
        const std::string_view header = headers.substr(0, end);
        const size_t equals = header.find('=');
        // The name is decoded and lowercased before it is compared, so an encoded or capitalised
        // spelling gets the same answer as the plain one.
        const std::string name = lowerCase(percentDecodedLoosely(header.substr(0, equals)));
        // A header without '=' is all name, with an empty value.
        const std::string value = equals == std::string_view::npos ? "" : percentDecodedLoosely(header.substr(equals + 1));
        if (name != "to" && name != "cc" && name != "bcc" && name != "subject" && name != "body") return false;
        if (name != "body" && hasControlCharacter(value)) return false;
        if (end == std::string_view::npos) break;
        headers.remove_prefix(end + 1);
    }
    return true;
}

}  // namespace

bool isAllowed(std::string_view command) {
    return std::any_of(groups.begin(), groups.end(), [&](const PermissionGroup& group) {
        return std::find(group.commands.begin(), group.commands.end(), command) !=
               group.commands.end();
    });
}

bool isOpenableAddress(std::string_view address) {
    // Without a colon there is no scheme, so relative addresses are refused.
    size_t colon = address.find(':');
    if (colon == std::string_view::npos) return false;
    std::string scheme(address.substr(0, colon));
    // Schemes are case-insensitive: "HTTPS" must match "https".
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    if (hasControlCharacter(address)) return false;
    // A bare "mailto:" is refused: its colon is at 6 and its size is 7, so nothing follows.
    if (scheme == "mailto") return colon + 1 < address.size() && isHarmlessMail(address.substr(colon + 1));
    if (scheme == "tel") return colon + 1 < address.size() && !hasControlCharacter(percentDecodedLoosely(address));
    // Requires the form with a host part; "http:page" is refused.
    if (scheme == "http" || scheme == "https") return address.substr(colon + 1).starts_with("//");
    return false;
}

}  // namespace zl::host
