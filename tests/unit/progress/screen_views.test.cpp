// The screens as plain trees, built from a state with no page behind it: what the menu, the track
// picker and the settings show for the state they read, and the looks handed back for the page.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "progress/screen_views.h"

namespace zl {
namespace {

using ui::Node;

std::string textOf(const Node& n) {
    std::string out = n.text;
    for (auto& c : n.children)
        if (std::string inner = textOf(c); !inner.empty()) out += (out.empty() ? "" : " ") + inner;
    return out;
}

TEST(ScreenViews, TheMenuShowsTheStoredRunTheLayersBarAndTodaysBest) {
    SaveData save;
    save.daily.day = "2026-12-16";
    save.daily.best = 83.456;
    ScreenState s{.save = save, .today = "2026-12-16", .saved = "Prism Bay · lap 2 of 3",
                  .metaBar = ui::el("div", "qm-bar", "Winter season")};
    Screen menu = menuScreen(s);
    EXPECT_EQ(menu.mode, ScreenMode::plain);
    EXPECT_EQ(menu.back, "") << "the menu has no way back";
    const std::string text = textOf(menu.node);
    for (std::string_view shown : {"Continue Prism Bay · lap 2 of 3", "Race: Sunrise Loop", "Winter season",
                                   "Best today 1:23.46", "Stars 0 / 36 · 0 races won · 0 crystals"})
        EXPECT_NE(text.find(shown), std::string::npos) << shown << " in " << text;

    s.today = "2026-12-17";
    s.saved.clear();
    s.metaBar.reset();
    const std::string tomorrow = textOf(menuScreen(s).node);
    EXPECT_NE(tomorrow.find("Race Sunrise Loop"), std::string::npos) << tomorrow;
    EXPECT_NE(tomorrow.find("Time trial, new every day"), std::string::npos) << "yesterday's best is gone";
    EXPECT_EQ(tomorrow.find("Winter season"), std::string::npos);
}

TEST(ScreenViews, TheTrackPickerHandsItsRegionColoursToThePage) {
    SaveData save;
    Screen tracks = tracksScreen(ScreenState{.save = save}, 2);
    EXPECT_EQ(tracks.back, "menu");
    ASSERT_EQ(tracks.styles.size(), 1u + regionCount);
    EXPECT_EQ(tracks.styles[0].id, screenRootId);
    EXPECT_EQ(tracks.styles[0].value, regionColors[2]);
    for (int r = 0; r < regionCount; ++r) {
        EXPECT_EQ(tracks.styles[1 + r].id, "region-tab-" + std::to_string(r));
        EXPECT_EQ(tracks.styles[1 + r].value, regionColors[r]);
    }
}

TEST(ScreenViews, SettingsSayProgressWasSetAsideOnlyOutsideTheRace) {
    SaveData save;
    ScreenState s{.save = save, .setAside = true};
    EXPECT_NE(textOf(settingsScreen(s, false).node).find(progressSetAsideLine), std::string::npos);
    Screen paused = settingsScreen(s, true);
    EXPECT_EQ(textOf(paused.node).find(progressSetAsideLine), std::string::npos);
    EXPECT_EQ(textOf(paused.node).find("Reset progress"), std::string::npos);
    EXPECT_EQ(paused.mode, ScreenMode::modal);
    EXPECT_EQ(paused.back, "back-pause");
}

}  // namespace
}  // namespace zl
