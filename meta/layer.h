// MetaLayer: the seasonal layer put together. It makes the parts at the start and wires them:
// the record (meta/store.h), the rules (meta/model.h), the panel (meta/panel.h), the messages
// (meta/messages.h), the paint pass (meta/paint.h), the particle overlay (meta/particles.h) and
// the online service (meta/online.h), which the game starts. It carries out the model's effects,
// keeps the season in force and its colours on the page, and owns the debug clock. It knows the
// game only through GameHooks; rules and drawing live in the parts.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "meta/hooks.h"
#include "meta/messages.h"
#include "meta/model.h"
#include "meta/online.h"
#include "meta/paint.h"
#include "meta/panel.h"
#include "meta/particles.h"
#include "meta/results_view.h"
#include "meta/store.h"
#include "meta/views.h"
#include "platform/canvas.h"
#include "platform/clipboard.h"
#include "platform/clock.h"
#include "platform/dom.h"
#include "platform/host_updater.h"
#include "platform/http.h"
#include "platform/local_time.h"
#include "platform/opener.h"
#include "platform/page.h"
#include "platform/random_bytes.h"
#include "platform/share.h"
#include "platform/store.h"
#include "platform/window.h"

namespace zl {

// The platform as the layer needs it.
struct MetaEnv {
    Dom& dom;
    Canvas& canvas;  // any surface of the page: pictures and the overlay take their own
    Clock& clock;
    Window& window;
    Store& store;
    LocalTime& time;
    Clipboard& clipboard;
    Share& share;
    Opener& opener;
    Page& page;  // the platform it runs on and where the game server is (platform/detect.h)
    Http& http;
    RandomBytes& randomBytes;  // cryptographic: the player key and the device id
    HostUpdater& updater;      // the desktop host's self-updater
    std::function<double()> random;  // unseeded, for the particles
    std::function<void()> publishDebug{};  // puts the layer's debug handle on the page
};

class MetaLayer {
public:
    MetaLayer();
    ~MetaLayer();

    // Once, before the game's menu is first shown. The online service waits for the game's start().
    void init(MetaEnv env, GameHooks hooks);
    bool started() const { return store_ != nullptr; }

    void open(std::string_view view);  // "daily", "season" or "shop"
    void close();
    bool isOpen() const { return panel_ && panel_->isOpen(); }
    void autoDaily();
    std::optional<ui::Node> metaBar();
    void points(int seasonPoints);
    void dispatch(std::string_view action, std::string_view arg);
    void carryOut(const MetaEffects& effects);
    void applyFx();  // the overlay shows what the record and the season choose
    void paint() {
        if (paint_) paint_->paint();
    }

    // The window's events, forwarded by the game (the window has one listener).
    void onResize();
    void onVisibility(bool hidden);
    // Another page of the game changed the stored record: this one takes it in, puts the looks
    // on again and shows the panel afresh. True when the record changed.
    bool takeIn();

    // Debug mode: fixes the clock to noon of the date key and refreshes the season.
    bool setNow(std::string_view dayKey);
    std::string today();

    // The parts, to read (the game, the debug handle, tests); null before init.
    MetaStore* store() { return store_.get(); }
    MetaModel* model() { return model_.get(); }
    MetaOnline* online() { return online_.get(); }
    MetaMessages* messages() { return messages_.get(); }
    ParticleOverlay* fx() { return fx_.get(); }
    const GameHooks& hooks() const { return hooks_; }
    bool debug = false;

private:
    double now();
    void refreshSeason();
    MetaView view();
    void makePanel();
    void makeOnline(const CatalogueLookup& lookup);
    void keyActions(std::vector<std::pair<std::string, PanelAction>>& table);
    void synced();
    void toast(std::string_view text);

    std::unique_ptr<MetaEnv> env_;
    GameHooks hooks_;
    std::unique_ptr<MetaStore> store_;
    std::unique_ptr<MetaModel> model_;
    std::unique_ptr<MetaMessages> messages_;
    std::unique_ptr<MetaOnline> online_;
    std::unique_ptr<MetaPanel> panel_;
    std::unique_ptr<MetaPaint> paint_;
    std::unique_ptr<ParticleOverlay> fx_;
    std::optional<double> fixedNow_;  // debug mode's fixed clock
    bool coloured_ = false;           // the page took a season's colours at least once
};

}  // namespace zl
