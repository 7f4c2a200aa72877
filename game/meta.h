// The seasonal layer as the game sees it: GameHooks and the MetaLayer's entry points
// (meta/layer.h), and the platform pieces that only the layer uses, which the game hands on.
#pragma once

#include <functional>
#include <string>

#include "meta/layer.h"
#include "platform/clipboard.h"
#include "platform/local_time.h"
#include "platform/opener.h"
#include "platform/share.h"

namespace zl {

struct MetaPorts {
    LocalTime& time;
    Clipboard& clipboard;
    Share& share;
    Opener& opener;
    std::string platform = "web";  // "web", "windows" or "android"
    std::string pageHost{};        // the host name the page is served from
    std::function<void()> publishDebug{};  // the layer's debug handle
};

}  // namespace zl
