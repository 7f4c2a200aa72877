// The online service's start: the sync's triggers, the seasons refresh, the update check, the hello.
#include "meta/online.h"

#include "meta/seasons_refresh.h"
#include "platform/detect.h"
#include "platform/hello.h"

namespace zl {

// sync_ is declared after hooks_, so it can read the lookup from the member; the parameter has
// already been moved from by then. The callbacks here and in start() hold `this`, so the service
// must stay in place while they can still run.
MetaOnline::MetaOnline(OnlinePorts ports, const GameHooks& game, MetaStore& meta, SeasonsFile& file, bool debug,
                       OnlineHooks hooks)
    : ports_(ports), game_(game), meta_(meta), file_(file), debug_(debug), hooks_(std::move(hooks)),
      sync_(SyncPorts{ports.store, ports.randomBytes, ports.http, ports.page}, game.game, hooks_.lookup,
            [this] {
                if (hooks_.merged) hooks_.merged();
            }) {}

void MetaOnline::start() {
    sync_.attach(meta_);
    sync_.scheduleFirst(ports_.clock);
    if (!debug_)
        fetchSeasons(ports_.http, ports_.store, serverBase(ports_.page), file_, [this] {
            if (hooks_.adopted) hooks_.adopted();
        });
    UpdateCheck check{.game = game_.game, .title = game_.title, .version = game_.version, .messages = hooks_.messages};
    // Debug mode is passed on here, whereas the seasons refresh above is skipped outright. The
    // outcome arrives through the callback, so updateStatus() stays empty until then.
    scheduleUpdateCheck(UpdatePorts{ports_.page, ports_.http, ports_.store, ports_.updater}, ports_.clock, debug_,
                        std::move(check), [this](const std::string& outcome) { updateStatus_ = outcome; });
}

void MetaOnline::hello() {
    sayHello(HelloPorts{ports_.page, ports_.store, ports_.http, ports_.clock}, game_.game);
}

}  // namespace zl
