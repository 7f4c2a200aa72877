// The game: the boot sequence, the surface fit with its adaptive quality, and the frame
// loop that runs the player's race or, behind the menus, the dimmed attract demo.
// Platform facilities come in through the ports in GameEnv; nothing here touches a browser.
#pragma once

#include <functional>
#include <memory>

#include "game/commands.h"
#include "game/controller.h"
#include "game/daily_board.h"
#include "game/loop.h"
#include "game/meta.h"
#include "game/noticed_store.h"
#include "game/sound.h"
#include "platform/canvas.h"
#include "platform/clock.h"
#include "platform/dom.h"
#include "platform/gamepad.h"
#include "platform/store.h"
#include "platform/window.h"
#include "progress/save.h"
#include "progress/screens.h"
#include "render/art.h"
#include "render/road_renderer.h"

namespace zl {

inline constexpr std::string_view gameId = "zephlark";
inline constexpr int demoTrack = 4;
inline constexpr double demoPace = 0.95;
inline constexpr std::string_view demoDim = "rgba(14,19,32,.55)";
inline constexpr std::string_view debugKey = "zephlark.debug";
inline constexpr std::string_view storageRefusedToast = "Progress can't be saved on this device right now";
inline constexpr std::string_view surfaceId = "game";

struct GameEnv {
    Canvas& screen;  // the page's drawing surface "game", opaque
    Dom& dom;
    Clock& clock;
    Window& window;
    Store& store;
    Sound& sound;
    std::function<double()> random;       // unseeded, uniform in [0, 1): looks only, never the race
    std::function<void()> publishDebug;   // puts the debug handle on the page
    MetaPorts* meta = nullptr;            // without them the seasonal layer stays off
    Gamepads* pads = nullptr;             // without them the game plays as without a pad
};

class Game : public WindowEvents {
public:
    explicit Game(GameEnv env);
    ~Game() override;

    void boot();  // once, on a freshly made Game
    void fitSurface();
    void onFrame(double timestampMs);
    void watchFrameRate(double frameSeconds);
    // Runs the player's race on by that much race time at once, undrawn, as one long frame would
    // without its cap: the debug handle's way to reach a race's finish in a test.
    void fastForward(double seconds);

    // WindowEvents
    void onPointer(PointerPhase phase, int pointerId, double x) override;
    bool onKeyDown(std::string_view key, std::string_view code) override;
    void onKeyUp(std::string_view key, std::string_view code) override;
    void onBlur() override;
    void onVisibility(bool hidden) override;
    void onPageHide() override;
    void onStored(std::string_view key) override;
    void onResize() override;
    void onGesture() override { env_.sound.unlock(); }

    RaceController& controller() { return controller_; }
    Screens& screens() { return *screens_; }
    SaveData& save() { return save_; }
    RoadRenderer& renderer() { return *renderer_; }
    SpriteSet& sprites() { return sprites_; }
    Icons& icons() { return icons_; }
    std::string iconFor(std::string_view name);  // the named menu picture, drawn when first asked for
    MetaLayer& meta() { return meta_; }
    DailyBoardClient* board() { return board_.get(); }
    const Race* demoRace() const { return demo_.get(); }

    double viewWidth = 0, viewHeight = 0;
    double dpr = 1;
    int quality = 0;      // the player's races
    BackdropPace backdrop;  // how often the menus' backdrop is drawn
    bool debug = false;
    bool autopilot = false;

private:
    GameHooks hooks();
    bool racing() { return controller_.race() && controller_.def(); }
    ScreenActions screenActions();
    void raceFinished(const RaceResult& result, const GhostRecord* best);
    void requestFrame();
    void raceFrame(Race& race, double frameSeconds);
    void runTicks(Race& race, int ticks);  // the whole ticks of a frame, each with its input
    void demoFrame(double frameSeconds);
    void drawBetweenTicks(const Race& race, const FixedTick& tick, double animSeconds, const GhostShip* ghost = nullptr);
    std::optional<GhostShip> ghostBetweenTicks(const FixedTick& tick) const;
    ShipPlace ghostPlace() const;  // where the ghost stands after its last tick (nowhere without one)
    // A key's or pad button's command where the player is; true when something took it.
    bool command(Command c);
    void readPad();
    void watchFullscreen();

    GameEnv env_;
    NoticedStore store_;  // env_.store; every write of the game and the layer goes through it
    SpriteSet sprites_;
    Icons icons_;
    std::unique_ptr<RoadRenderer> renderer_;
    SaveData save_;
    MetaLayer meta_;
    RaceController controller_;
    std::unique_ptr<Screens> screens_;
    std::unique_ptr<DailyBoardClient> board_;  // with the layer's ports only: the board needs the network
    double lastFrame_ = 0;
    FrameRateWatch watch_;
    bool surfaceForRace_ = false;  // the surface is sized for a race (else for the demo)
    bool fullscreenOffered_ = false;
    bool fullscreen_ = false;  // the page's full screen as last seen
    FixedTick raceTick_;
    int tickedRace_ = 0;  // the controller's race serial that raceTick_ belongs to
    ShipPlace ghostBefore_;  // the ghost before its last tick
    std::unique_ptr<Race> demo_;
    FixedTick demoTick_;
    PadReader pad_;
};

}  // namespace zl
