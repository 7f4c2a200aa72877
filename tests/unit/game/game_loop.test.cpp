// The game's boot, surface fit, adaptive quality and frame loop, over fakes of every port.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/game.h"
#include "tests/support/game_over_fakes.h"

namespace zl::test {
namespace {

TEST(SurfaceScale, PerDisplayRatioAndQuality) {
    struct Case {
        double ratio;
        std::array<double, 4> byQuality;
    };
    for (auto c : {Case{2, {2, 1.5, 1, 1}}, Case{3, {2, 1.5, 1, 1}}, Case{1, {1, 1, 1, 1}},
                   Case{0.8, {1, 0.8, 0.8, 0.8}}, Case{0, {1, 1, 1, 1}}})
        for (int q = 0; q < 4; ++q) EXPECT_DOUBLE_EQ(surfaceScale(c.ratio, q), c.byQuality[q]) << c.ratio << " q" << q;
}

// Which of a run of menu frames draw the backdrop: seconds with many late frames after the first
// make it draw less often, down to a still picture that only a redraw asks for again.
TEST(BackdropPace, SecondsOfLateFramesDrawLessOftenDownToAStillPicture) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, double>> frames;  // (count, seconds each), repeated 5 times
        int level;
    };
    const Case cases[] = {
        {"60 fps", {{60, 1.0 / 60}}, 0},
        {"a 50 Hz display", {{50, 1.0 / 50}}, 0},
        {"one long frame a second", {{59, 1.0 / 60}, {1, 0.1}}, 0},
        {"30 fps", {{30, 1.0 / 30}}, BackdropPace::stillLevel},
        {"one late frame in eight", {{49, 1.0 / 60}, {7, 0.03}}, BackdropPace::stillLevel},
    };
    for (const Case& c : cases) {
        BackdropPace pace;
        int drawn = 0, shown = 0;  // in the last second
        for (int second = 0; second < 5; ++second) {
            drawn = shown = 0;
            for (auto [count, seconds] : c.frames)
                for (int i = 0; i < count; ++i, ++shown) drawn += pace.draw(seconds);
        }
        EXPECT_EQ(pace.level, c.level) << c.name;
        if (c.level == 0) EXPECT_EQ(drawn, shown) << c.name;
    }
    BackdropPace slow;
    for (int i = 0; i < 70; ++i) slow.draw(1.0 / 30);
    EXPECT_EQ(slow.level, BackdropPace::stillLevel) << "the first judged second of late frames";

    BackdropPace slowStart;
    EXPECT_TRUE(slowStart.draw(1.0 / 30));
    for (int i = 1; i < 29; ++i) EXPECT_FALSE(slowStart.draw(1.0 / 30)) << "a still picture for the first second";
    EXPECT_EQ(slowStart.level, 0) << "which is not judged";

    BackdropPace still;
    still.level = BackdropPace::stillLevel;
    still.restart();
    EXPECT_TRUE(still.draw(0.016));
    EXPECT_FALSE(still.draw(0.016));
    still.redraw();
    EXPECT_TRUE(still.draw(0.016));
    EXPECT_FALSE(still.draw(0.016));
}

TEST(FrameRateWatch, SlowWindowsOnlyAndStallsIgnored) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, double>> frames;  // (count, seconds each)
        int slowWindows;
    };
    const Case cases[] = {
        {"60 fps", {{250, 1.0 / 60}}, 0},
        {"30 fps", {{61, 1.0 / 30}}, 1},
        {"one stall among fast frames", {{100, 1.0 / 60}, {1, 0.3}, {100, 1.0 / 60}}, 0},
        {"39 fps", {{80, 1.0 / 39}}, 1},
    };
    for (auto& c : cases) {
        FrameRateWatch watch;
        int slow = 0;
        for (auto [count, seconds] : c.frames)
            for (int i = 0; i < count; ++i) slow += watch.tooSlow(seconds);
        EXPECT_EQ(slow, c.slowWindows) << c.name;
    }
}

class GameTest : public ::testing::Test, protected GameOverFakes {
protected:

    // One display frame `ms` after the last; the canvas keeps only this frame's calls.
    void frame(double ms) {
        screen.clear();
        clock.frame(ms);
    }
    Race& startRacing(int track) {
        game.controller().play(track);
        Race& race = *game.controller().race();
        race.update(3.1, {});  // past the countdown
        race.events.clear();
        return race;
    }
};

// A full store: the race runs on, and the player hears of it once, not at every write.
TEST_F(GameTest, StorageThatRefusesWritesIsToldOnce) {
    game.boot();
    store.failWrites = true;
    startRacing(0);
    game.controller().storeRun();
    game.controller().storeRun();
    const std::string toasts = dom.textOf("toasts");
    const size_t told = toasts.find(storageRefusedToast);
    ASSERT_NE(told, std::string::npos) << toasts;
    EXPECT_EQ(toasts.find(storageRefusedToast, told + 1), std::string::npos) << toasts;
    EXPECT_EQ(game.save().races, 1);
}

// A save that cannot be read is set aside before the game writes its fresh one, and the settings
// say so once; the other screens and later visits say nothing of it.
TEST_F(GameTest, AnUnreadableSaveIsSetAsideAndTheSettingsSayItOnce) {
    store.items[std::string(saveKey)] = "{\"v\":1,\"coins\":777,";
    game.boot();
    startRacing(0);
    EXPECT_EQ(store.items[std::string(saveKey) + ".bad"], "{\"v\":1,\"coins\":777,");
    game.controller().menu();
    EXPECT_EQ(dom.textOf("ui").find(progressSetAsideLine), std::string::npos);
    game.screens().click("settings", {});
    EXPECT_NE(dom.textOf("ui").find(progressSetAsideLine), std::string::npos);
    game.screens().click("menu", {});
    game.screens().click("settings", {});
    EXPECT_EQ(dom.textOf("ui").find(progressSetAsideLine), std::string::npos);
}

TEST_F(GameTest, BootShowsTheMenuAndFadesTheSplash) {
    game.boot();
    EXPECT_EQ(screen.width(), 560);
    EXPECT_EQ(screen.height(), 900);
    EXPECT_EQ(game.renderer().drawDist, 150);
    EXPECT_NE(dom.textOf("ui").find("Race Sunrise Loop"), std::string::npos);
    EXPECT_TRUE(dom.isHidden("hud"));
    EXPECT_TRUE(clock.framePending());
    EXPECT_FALSE(game.debug);
    EXPECT_EQ(published, 0);
    clock.advance(1299);
    EXPECT_FALSE(dom.hasClass("splash", "out"));
    clock.advance(1);
    EXPECT_TRUE(dom.hasClass("splash", "out"));
    clock.advance(500);
    EXPECT_FALSE(dom.exists("splash"));
}

TEST_F(GameTest, DebugFromTheAddressOrTheStore) {
    struct Case {
        const char* query;
        std::optional<const char*> stored;
        bool failReads, debug;
    };
    for (auto c : {Case{"?debug", std::nullopt, false, true}, Case{"", "1", false, true}, Case{"", "0", false, false},
                   Case{"", "1", true, false}}) {
        RecordingCanvas canvas;
        RecordingDom page;
        ManualClock timers;
        MemoryStore items;
        FakeWindow win;
        win.search = c.query;
        if (c.stored) items.items["zephlark.debug"] = *c.stored;
        items.failReads = c.failReads;
        int shown = 0;
        Game g{GameEnv{canvas, page, timers, win, items, sound, [] { return 0.5; }, [&] { ++shown; }}};
        g.boot();
        EXPECT_EQ(g.debug, c.debug) << c.query << c.stored.value_or("-");
        EXPECT_EQ(shown, c.debug ? 1 : 0);
        if (c.debug) {
            EXPECT_TRUE(page.hasClass("splash", "out"));  // the splash lets input through at once
            timers.advance(50);
            EXPECT_FALSE(page.exists("splash"));
        }
    }
}

TEST_F(GameTest, DemoRunsDimmedAndStartsAfreshAfterItsFinish) {
    game.boot();
    frame(20);  // one tick
    ASSERT_TRUE(game.demoRace());
    EXPECT_EQ(game.demoRace()->def.index, 4);
    EXPECT_EQ(game.demoRace()->state, RaceState::race);  // no countdown for the demo
    auto fills = screen.named("fillRect");
    ASSERT_FALSE(fills.empty());
    EXPECT_EQ(fills.back().args, (std::vector<double>{0, 0, 560, 900}));
    EXPECT_EQ(screen.named("setFillStyle").back().text, demoDim);

    const_cast<Race*>(game.demoRace())->p.z = game.demoRace()->finishZ() - 1;
    frame(16);
    EXPECT_FALSE(game.demoRace());
    frame(16);
    ASSERT_TRUE(game.demoRace());
    EXPECT_LT(game.demoRace()->p.z, 1000);
    EXPECT_TRUE(sound.played.empty());  // the demo is silent
}

// On a dense display the demo behind the menus is drawn at the race's full resolution; a menu
// that runs slowly draws it less often, down to a still picture, and a race keeps its own level.
TEST_F(GameTest, TheBackdropIsDrawnFinelyAndLessOftenWhenSlow) {
    window.ratio = 2;
    game.boot();
    EXPECT_EQ(screen.width(), 1120);
    EXPECT_EQ(screen.height(), 1800);
    for (int i = 0; i < 200; ++i) frame(1000.0 / 30);
    EXPECT_EQ(game.backdrop.level, BackdropPace::stillLevel);
    frame(1000.0 / 30);
    EXPECT_TRUE(screen.named("fillRect").empty()) << "a still backdrop is not drawn again";
    game.controller().play(0);
    frame(16);
    EXPECT_EQ(screen.width(), 1120);
    EXPECT_EQ(game.renderer().drawDist, 150);
    EXPECT_EQ(game.quality, 0);
    game.controller().menu();
    frame(16);
    EXPECT_FALSE(screen.named("fillRect").empty()) << "the menus come back over a fresh picture";
    frame(16);
    EXPECT_TRUE(screen.named("fillRect").empty());
    window.width = 600;
    game.onResize();
    frame(16);
    EXPECT_FALSE(screen.named("fillRect").empty()) << "a resize cleared the surface: drawn again";
}

// The menus' pictures are drawn for the display's pixel ratio, again when the window moves to a
// display of another ratio, in the ship paint they wore; each when a screen first shows it.
TEST_F(GameTest, PicturesFollowTheDisplaysPixelRatio) {
    window.ratio = 2;
    game.boot();
    EXPECT_EQ(game.icons().scale, 2);
    EXPECT_TRUE(game.icons().ring.empty()) << "the menu shows no ring: its picture waits for a screen that does";
    EXPECT_FALSE(game.icons().trophy.empty());
    tintPlayerShip(screen, game.sprites(), game.icons(), "#ff5a3c");
    const std::string sharp = game.iconFor("ship");
    game.onResize();  // the same display: nothing redrawn
    EXPECT_EQ(game.iconFor("ship"), sharp);
    window.ratio = 1;
    game.onResize();
    EXPECT_EQ(game.icons().scale, 1);
    EXPECT_NE(game.iconFor("ship"), sharp);
    EXPECT_EQ(game.icons().shipColor, "#ff5a3c");
}

TEST_F(GameTest, FramesAreCappedAndRunWholeTicksCarryingTheRest) {
    game.boot();
    Race& race = startRacing(0);
    frame(500);
    EXPECT_NEAR(race.t, 0.15, 1e-9);  // nine ticks
    EXPECT_EQ(dom.textOf("hud-time"), "0:00.15");
    frame(20);
    EXPECT_NEAR(race.t, 0.15 + 1.0 / 60, 1e-9);
    frame(15);  // with the 3.3 ms carried over, another whole tick
    EXPECT_NEAR(race.t, 0.15 + 2.0 / 60, 1e-9);
    frame(10);
    EXPECT_NEAR(race.t, 0.15 + 2.0 / 60, 1e-9);
    auto transforms = screen.named("setTransform");
    ASSERT_FALSE(transforms.empty());
    EXPECT_EQ(transforms.front().args, (std::vector<double>{1, 0, 0, 1, 0, 0}));
}

// A display frame's timestamp can precede the moment the game booted: nothing runs backwards.
TEST_F(GameTest, AFrameStampedBeforeTheLastOneStandsStill) {
    game.boot();
    game.onFrame(clock.monotonicMs() - 8);
    ASSERT_TRUE(game.demoRace());
    EXPECT_EQ(game.demoRace()->state, RaceState::count);  // no time, no tick
    EXPECT_EQ(game.renderer().time, 0);
}

TEST_F(GameTest, CountdownBeepsThenGo) {
    game.boot();
    game.controller().play(0);
    for (int i = 0; i < 250; ++i) frame(16);
    EXPECT_EQ(sound.count("count"), 3);
    EXPECT_EQ(sound.count("go"), 1);

    // A run resumed with 1.7 s of countdown left beeps at 2 and 1.
    RaceSnapshotData snap = game.controller().race()->snapshot();
    snap.state = RaceState::count;
    snap.count = 1.7;
    sound.played.clear();
    game.controller().startRace(trackDef(0), &snap);
    for (int i = 0; i < 150; ++i) frame(16);
    EXPECT_EQ(sound.count("count"), 2);
}

TEST_F(GameTest, SlowRacingLowersQualityStepByStepAndNeverBack) {
    window.ratio = 2;
    game.boot();
    startRacing(0);
    std::vector<int> levels;
    int resizes = 0;
    for (int i = 0; i < 62 * 4; ++i) {  // four windows of 2 s and a frame's slack each
        frame(1000.0 / 30);
        // A quality step resizes the surface mid-frame; the scale goes back before anything is drawn.
        for (std::size_t k = 0; k + 1 < screen.calls.size(); ++k) {
            if (screen.calls[k].op != "resize") continue;
            ++resizes;
            EXPECT_EQ(screen.calls[k + 1].op, "setTransform") << "after resize " << resizes;
        }
        if (i % 62 == 61) levels.push_back(game.quality);
    }
    EXPECT_EQ(levels, (std::vector<int>{1, 2, 3, 3}));
    EXPECT_GE(resizes, 3);
    EXPECT_EQ(game.renderer().drawDist, 75);
    EXPECT_EQ(screen.width(), 560);
    game.controller().menu();
    for (int i = 0; i < 30; ++i) frame(1000.0 / 30);
    EXPECT_EQ(game.quality, 3);
}

TEST_F(GameTest, PausedRaceIsDrawnFrozenAndUncounted) {
    game.boot();
    Race& race = startRacing(0);
    game.controller().pause();
    double t = race.t;
    for (int i = 0; i < 200; ++i) frame(50);
    EXPECT_EQ(race.t, t);
    EXPECT_EQ(game.quality, 0);
    EXPECT_FALSE(screen.named("drawImage").empty());  // still drawn
}

TEST_F(GameTest, HidingTheWindowPausesAndStores) {
    game.boot();
    startRacing(0);
    game.onVisibility(true);
    EXPECT_TRUE(game.controller().paused());
    EXPECT_TRUE(store.items.contains(std::string(runKey)));
    game.onVisibility(false);
    EXPECT_TRUE(game.controller().paused());  // only Resume resumes
}

TEST_F(GameTest, AutosaveEveryFiveSeconds) {
    game.boot();
    startRacing(0);
    for (int i = 0; i < 5 * 20; ++i) frame(50);
    EXPECT_FALSE(store.items.contains(std::string(runKey)));
    frame(50);
    EXPECT_TRUE(store.items.contains(std::string(runKey)));
}

// A whole game over fakes, for tests that run more than one game.
struct GameRig : GameOverFakes {
    RaceController& ctrl() { return game.controller(); }
    void boot() { game.boot(); }
    // Frames at the shortest draw distance: the race is under test here, not the picture. (The
    // game sets the quality level's distance whenever it fits the surface, as when a race begins.)
    void frame(double ms) {
        screen.clear();
        game.renderer().drawDist = 2;
        clock.frame(ms);
    }
};

// The autopilot races track 0 at three display rates: the ticks, and so the race, are the same.
TEST(FixedTick, TheSameRaceAtEveryDisplayRate) {
    std::vector<RaceSnapshotData> finishes;
    for (double hz : {60.0, 120.0, 144.0}) {
        auto rig = std::make_unique<GameRig>();
        rig->boot();
        rig->game.autopilot = true;
        rig->ctrl().play(0);
        for (int frames = 0; !rig->ctrl().ended() && frames < hz * 120; ++frames) rig->frame(1000 / hz);
        ASSERT_TRUE(rig->ctrl().ended()) << hz << " Hz";
        finishes.push_back(rig->ctrl().race()->snapshot());
    }
    const PlayerState& p = finishes[0].p;
    EXPECT_EQ(p.place, 1);
    EXPECT_GT(p.crystals, 50);
    for (std::size_t k = 1; k < finishes.size(); ++k) {
        EXPECT_EQ(finishes[k].p, p) << "display " << k;
        EXPECT_EQ(finishes[k].cars, finishes[0].cars) << "display " << k;
        EXPECT_EQ(finishes[k].laps, finishes[0].laps) << "display " << k;
        EXPECT_EQ(finishes[k].taken, finishes[0].taken) << "display " << k;
    }
}

// A player's keys, pointer and boost button at 144 Hz, recorded one input per tick, replay the
// race exactly on a race of its own.
TEST(FixedTick, ARecordedRaceReplaysExactly) {
    GameRig rig;
    rig.boot();
    rig.ctrl().play(0);
    SeededRandom hands(7);
    for (int frames = 0; !rig.ctrl().ended() && frames < 144 * 150; ++frames) {
        if (frames % 17 == 0) {
            switch (hands.integer(0, 5)) {
                case 0: rig.game.onKeyDown("ArrowLeft", "ArrowLeft"); break;
                case 1: rig.game.onKeyUp("ArrowLeft", "ArrowLeft"); break;
                case 2: rig.game.onKeyDown("d", "KeyD"); break;
                case 3: rig.game.onKeyUp("d", "KeyD"); break;
                case 4: rig.ctrl().pointer(PointerPhase::down, 1, hands.range(0, 560)); break;
                default: rig.ctrl().pointer(PointerPhase::up, 1, 0); break;
            }
        }
        if (frames % 300 == 0) rig.dom.click("hud-press", "boost");
        if (frames % 300 == 150) rig.game.onKeyDown(" ", "Space");
        rig.frame(1000.0 / 144);
    }
    ASSERT_TRUE(rig.ctrl().ended());
    const Race& played = *rig.ctrl().race();
    EXPECT_GT(played.p.crystals, 0);

    Race replay(trackDef(0));
    for (const RaceInput& input : rig.ctrl().inputs()) replay.update(tickSeconds, input);
    EXPECT_EQ(replay.state, RaceState::done);
    EXPECT_EQ(replay.snapshot(), played.snapshot());
    EXPECT_GT(std::count_if(rig.ctrl().inputs().begin(), rig.ctrl().inputs().end(),
                            [](const RaceInput& in) { return in.boost; }),
              5);
}

// At 120 Hz the race ticks every other frame, but every frame draws the ships a little further.
TEST_F(GameTest, FramesBetweenTicksDrawTheShipsInBetween) {
    game.boot();
    Race& race = startRacing(0);
    for (int i = 0; i < 120; ++i) frame(1000.0 / 120);
    std::vector<double> ticked, drawn;
    for (int i = 0; i < 6; ++i) {
        frame(1000.0 / 120);
        ticked.push_back(race.p.z);
        drawn.push_back(game.renderer().visible().front().p1.y);
    }
    int ticks = 0;
    for (int i = 1; i < 6; ++i) {
        EXPECT_NE(drawn[i], drawn[i - 1]) << "frame " << i;
        ticks += ticked[i] != ticked[i - 1];
    }
    EXPECT_GE(ticks, 2);
    EXPECT_LE(ticks, 3);
}

}  // namespace
}  // namespace zl::test
