// Sharing and the other games' addresses, per platform.
#include "meta/outside.h"

#include <cctype>
#include <cstdio>
#include <string>

#include "platform/detect.h"
#include "platform/settings.h"

namespace zl {

namespace {

// Percent-encodes byte by byte: letters, digits and - _ . ~ pass, and the rest become % and two
// hex digits. "a b" gives "a%20b", and a UTF-8 é gives "%C3%A9". The unsigned char matters, since
// std::isalnum is undefined for negative values.
std::string urlEncode(std::string_view text) {
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            // Room for the percent sign, two digits and the closing zero.
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

bool isLocalHost(std::string_view host) { return host.starts_with("localhost") || host.starts_with("127."); }

}  // namespace

void shareResult(OutsidePorts ports, const GameHooks& hooks, std::string_view message,
                 std::function<void(std::string_view text)> toast) {
    std::string link = std::string(settings::gameServerOrigin) + "/" + hooks.game + "/";
    std::string full = std::string(message) + " " + link;
    ports.clipboard.writeText(full);
    // The share sheet may answer after shareResult has returned, so the fallback owns its text and
    // toast and refers to the opener itself, not to the local ports.
    auto fallback = [&opener = ports.opener, toast = std::move(toast), full] {
        // The desktop host's system browser, or a new window without a link back on the web.
        opener.open(std::string(settings::shareAddress) + "?text=" + urlEncode(full));
        if (toast) toast("Link copied too, so you can paste it anywhere.");
    };
    if (platformKind(ports.page) == platformWeb && ports.share.available()) {
        ports.share.share(ShareData{hooks.title, std::string(message), link}, [fallback](ShareOutcome outcome) {
            // Only a failure opens the messaging address; other outcomes leave the player in the
            // game.
            if (outcome == ShareOutcome::failed) fallback();
        });
        return;
    }
    fallback();
}

void openGame(OutsidePorts ports, std::string_view id) {
    if (id.empty()) return;
    std::string path = "/" + std::string(id) + "/";
    const std::string pageHost = ports.page.location().hostname;
    // Off the web the maker's site opens outside the game. On the game server or a local host the
    // path alone keeps the same origin; other pages need the server's full address.
    if (platformKind(ports.page) != platformWeb) {
        ports.opener.open(std::string(settings::makerSite) + "/games" + path);
    } else if (pageHost == settings::gameServerHost || isLocalHost(pageHost)) {
        ports.opener.navigate(path);
    } else {
        ports.opener.navigate(std::string(settings::gameServerOrigin) + path);
    }
}

}  // namespace zl
