// GameHooks: what the seasonal meta layer may know of and do to the game, and the meta
// layer's entry points as the game calls them. Until the seasonal layer exists, MetaLayer
// does nothing at each of its call sites.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "meta/catalogue.h"
#include "platform/settings.h"
#include "platform/ui.h"

namespace zl {

// An equipped look as the apply hook sees it: its id and its palette's colours.
struct LookItem {
    std::string id;
    std::string base, deep, light, accent, glow;
};

struct GameHooks {
    std::string game = "zephlark";
    std::string title = "zephlark";
    std::string version{settings::appVersion};
    std::string coinName = "coins";
    std::function<void(int)> addCoins;
    std::vector<LookSlot> slots{{"ship", "Ship paint", "ship paint"}, {"sky", "Skies", "sky"}};
    std::function<void(std::string_view slot, const LookItem* item)> apply;
    std::function<void()> onClose;
};

class MetaLayer {
public:
    void init(const GameHooks& hooks) { hooks_ = hooks; }
    void autoDaily() {}                                // may open the daily-gift view
    std::optional<ui::Node> metaBar() { return {}; }  // the bar in the main menu
    void points(int seasonPoints) {}                   // season points of a finished race
    void hello(std::string_view game) {}               // the daily anonymous hello
    const GameHooks& hooks() const { return hooks_; }

private:
    GameHooks hooks_;
};

}  // namespace zl
