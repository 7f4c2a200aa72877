// MetaOnline: the seasonal layer's online service. The game starts it at boot: the player key's
// synchronisation (meta/sync.h) with its triggers, and outside debug mode the seasons refresh and
// the update check; at the end of the boot it says the daily hello. Each part ends silently when
// the server cannot be reached.
#pragma once

#include <functional>
#include <string>

#include "meta/hooks.h"
#include "meta/seasons.h"
#include "meta/store.h"
#include "meta/sync.h"
#include "platform/clock.h"
#include "platform/host_updater.h"
#include "platform/http.h"
#include "platform/page.h"
#include "platform/random_bytes.h"
#include "platform/store.h"
#include "platform/update.h"

namespace zl {

struct OnlinePorts {
    Store& store;
    RandomBytes& randomBytes;  // cryptographic: the player key and the device id
    Http& http;
    Page& page;
    Clock& clock;
    HostUpdater& updater;  // the desktop host's self-updater
};

// What the service hands back to the layer.
struct OnlineHooks {
    CatalogueLookup lookup;          // the layer's current catalogue
    std::function<void()> merged;    // a sync answer was merged and saved
    std::function<void()> adopted;   // a newer seasons document is in force
    UpdateMessages messages{};       // the update's notice and toast
};

class MetaOnline {
public:
    // meta and file are the layer's record and seasons document; everything outlives the service.
    MetaOnline(OnlinePorts ports, const GameHooks& game, MetaStore& meta, SeasonsFile& file, bool debug,
               OnlineHooks hooks);

    void start();  // once
    void hello();
    void pageHidden() { sync_.pageHidden(); }
    SyncClient& sync() { return sync_; }
    // The update check's outcome (platform/update.h); empty until it ends.
    const std::string& updateStatus() const { return updateStatus_; }

private:
    OnlinePorts ports_;
    const GameHooks& game_;
    MetaStore& meta_;
    SeasonsFile& file_;
    bool debug_;
    OnlineHooks hooks_;
    SyncClient sync_;
    std::string updateStatus_;
};

}  // namespace zl
