// Leaving the game from the seasonal layer: sharing a result (the clipboard first, then the
// system's share sheet on the web, else the messaging address) and opening another game of the
// family. The opener port knows each platform's way out.
#pragma once

#include <functional>
#include <string_view>

#include "meta/hooks.h"
#include "platform/clipboard.h"
#include "platform/opener.h"
#include "platform/page.h"
#include "platform/share.h"

namespace zl {

struct OutsidePorts {
    Clipboard& clipboard;
    Share& share;
    Opener& opener;
    Page& page;
};

// toast: tells the player the link was copied when the messaging address opens.
void shareResult(OutsidePorts ports, const GameHooks& hooks, std::string_view message,
                 std::function<void(std::string_view text)> toast);
void openGame(OutsidePorts ports, std::string_view id);

}  // namespace zl
