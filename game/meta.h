// The seasonal layer as the game sees it: GameHooks and the MetaLayer's entry points
// (meta/layer.h), and the platform pieces that only the layer uses, which the game hands on.
#pragma once

#include <functional>
#include <string>

#include "meta/layer.h"
#include "platform/clipboard.h"
#include "platform/host_updater.h"
#include "platform/http.h"
#include "platform/local_time.h"
#include "platform/opener.h"
#include "platform/page.h"
#include "platform/random_bytes.h"
#include "platform/share.h"

namespace zl {

struct MetaPorts {
    LocalTime& time;
    Clipboard& clipboard;
    Share& share;
    Opener& opener;
    Page& page;
    Http& http;
    RandomBytes& randomBytes;
    HostUpdater& updater;
    std::function<void()> publishDebug{};  // the layer's debug handle
};

}  // namespace zl
