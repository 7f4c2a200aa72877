// MetaLayer: the seasonal layer's controller. It starts the layer (store, season, looks, the
// particle overlay), shows the panel with its views, handles every button of the layer, puts
// looks and effects on, awards season points, shows the layer's toasts and the blocking notice,
// paints the views' pictures and adds the share button and the other games to results screens.
// It knows the game only through GameHooks. Online it refreshes the seasons document, runs the
// player key's synchronisation (meta/sync.h), the update check and the daily hello.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "meta/catalogue.h"
#include "meta/hooks.h"
#include "meta/particles.h"
#include "meta/seasons.h"
#include "meta/store.h"
#include "meta/sync.h"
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

inline constexpr std::string_view panelRootId = "qm-root";
inline constexpr std::string_view toastColumnId = "qm-toasts";
inline constexpr std::string_view noticeId = "qm-notice";
inline constexpr double toastFadeMs = 2600;
inline constexpr double toastGoneMs = 3100;
inline constexpr int maxPictureRatio = 2;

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

// One game of the family, for the row of other games.
struct FamilyGame {
    std::string id, title, colour;  // colour #rrggbb, or empty for the brand blue
    bool operator==(const FamilyGame&) const = default;
};
// "id|title|colour" entries joined by ";"; entries without an id are skipped.
std::vector<FamilyGame> parseFamilyGames(std::string_view table);
// Up to four of the games other than `self`, starting at the date's place in the list.
std::vector<FamilyGame> otherGamesRow(const std::vector<FamilyGame>& family, std::string_view self,
                                      std::string_view dayKey);
// The share message of a results screen whose heading reads title.
std::string shareMessage(std::string_view title, std::string_view gameTitle);

class MetaLayer {
public:
    MetaLayer();
    ~MetaLayer();

    void init(MetaEnv env, GameHooks hooks);  // once, before the game's menu is first shown
    bool started() const { return store_ != nullptr; }

    void open(std::string_view view);  // "daily", "season" or "shop"
    void close();
    bool isOpen() const { return shown_; }
    void autoDaily();
    std::optional<ui::Node> metaBar();
    void points(int seasonPoints);
    void toast(std::string_view text);
    void notice(std::string_view text);
    void applyFx();
    void equip(const CatalogueItem& item);
    void rewarded(const Reward& reward);
    void paint();
    void share(std::string_view message);
    void openGame(std::string_view id);
    void dispatch(std::string_view action, std::string_view arg);

    // The window's events, forwarded by the game (the window has one listener).
    void onResize();
    void onVisibility(bool hidden);
    // Another page of the game changed the stored record: this one takes it in, puts the looks
    // on again and shows the panel afresh. True when the record changed.
    bool takeIn();
    // The daily hello, once at the end of the game's boot.
    void hello();

    // Debug mode: fixes the clock to noon of the date key and refreshes the season.
    bool setNow(std::string_view dayKey);
    std::string today();

    // The state, to read (views, tests, the debug handle).
    MetaStore* store() { return store_.get(); }
    const GameHooks& hooks() const { return hooks_; }
    SeasonsFile file;
    std::optional<CurrentSeason> season;
    std::vector<RewardTier> track;
    Catalogue items;
    std::unique_ptr<ParticleOverlay> fx;
    std::string tab = "season";
    std::string shopTab = "looks";
    std::string updateStatus;
    bool debug = false;

private:
    double now();
    void refreshSeason();
    MetaView view();
    void addEnd(const std::string& screenId, std::string_view title);
    void paintPicture(const std::string& id, std::string_view request);
    void openAddress(std::string_view url);
    void removeToast();
    void startOnline();
    KeyActions keyActions();
    void synced();
    void applyLooks();

    std::unique_ptr<MetaEnv> env_;
    GameHooks hooks_;
    std::unique_ptr<MetaStore> store_;
    std::unique_ptr<SyncClient> sync_;
    std::optional<double> fixedNow_;  // debug mode's fixed clock
    bool coloured_ = false;           // the page took a season's colours at least once
    bool shown_ = false;
    ui::FocusTrail focus_{metaActionAttr, metaArgAttr};  // through the panel's views while it is open
    std::deque<std::string> toasts_;  // ids of the shown toasts, oldest first
    int toastSerial_ = 0;
    int tileSerial_ = 0;
};

}  // namespace zl
