// The seasonal layer's views as ui trees: the meta bar of the game's main menu, and the panel's
// daily gift, season and shop views. Pure functions of a snapshot of the layer's state; they
// change nothing. Pictures and progress fills are placeholders the layer's paint pass fills in.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "meta/catalogue.h"
#include "meta/hooks.h"
#include "meta/seasons.h"
#include "meta/store.h"
#include "platform/ui.h"

namespace zl {

// The meta layer's buttons carry their action and argument in attributes of their own, which
// only the layer's page-wide dispatcher reads: the game's dispatcher never acts on them.
inline constexpr std::string_view metaNs = "qm";
inline constexpr std::string_view metaActionAttr = "data-qm-action";
inline constexpr std::string_view metaArgAttr = "data-qm-arg";
// A text field's action for Enter.
inline constexpr std::string_view metaEnterAttr = "data-qm-enter";
// The My key tab's shown key, and its field for a key from another device.
inline constexpr std::string_view keyTextId = "qm-keytext";
inline constexpr std::string_view keyFieldId = "qm-keyin";
// Placeholders: a picture's paint request ("item:<id>" for a look's tile, "look:<id>" for the look
// as the game shows it, or "motif:<season id>", a space, and its layout side in pixels), and a
// progress fill's fraction (0 to 1).
inline constexpr std::string_view paintAttr = "data-qm-paint";
inline constexpr std::string_view fillAttr = "data-qm-fill";

// What the views read, gathered by the layer.
struct MetaView {
    const MetaRecord& record;
    const std::optional<CurrentSeason>& season;
    const std::vector<RewardTier>& track;
    const Catalogue& items;
    const GameHooks& hooks;
    std::function<bool(std::string_view id)> owns{};
    bool dailyReady = false;
    std::vector<Claimable> claimable{};  // of the current season
    std::optional<NextEvent> next{};
    std::string shopTab = "looks";
    std::string previewed{};  // the look the preview view shows
    std::optional<std::string> key{};  // the active player key's display form; none without one
    std::string syncRefusal{};         // why the server refused this device's record, while that stands
};

std::string groupNumber(long long n);  // 1,250

ui::Node metaButton(std::string_view classes, std::string_view text, std::string_view action,
                    std::string_view arg = {});
ui::Node picture(std::string_view request, int side, std::string_view label);

ui::Node metaBar(const MetaView& v);
// A view's panel, head row included: "daily", "season", "shop" or "preview" (anything else: the
// season view).
ui::Node panelView(std::string_view name, const MetaView& v);

// The view's title as its head row shows it.
std::string viewTitle(std::string_view name, const MetaView& v);

}  // namespace zl
