// GameHooks: everything the seasonal layer knows of the game it runs in, and may do to it.
// The layer never reaches further into the game than this record.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "meta/catalogue.h"

namespace zl {

class Canvas;  // the preview's surface (platform/canvas.h): the views that read the hooks never draw

struct GameHooks {
    std::string game{};      // the game's id: names its meta record and its page on the game server
    std::string title{};     // in the views' texts and the share message
    std::string version{};   // for the update check
    std::string coinName{};  // empty: the game has no coins (the track pays gems instead)
    std::function<void(int coins)> addCoins{};
    std::vector<LookSlot> slots{};  // the looks the game accepts, in the shop's order
    // Puts a look on, or the game's own look back (nullptr).
    std::function<void(std::string_view slot, const CatalogueItem* item)> apply{};
    std::function<void()> onOpen{};  // the panel opens while it was hidden
    std::function<void()> onClose{};  // the panel has closed
    // Draws a look as the game shows it, for the shop's preview, on a surface of w x h layout
    // units; false: not drawn (the layer paints the look's tile instead).
    std::function<bool(std::string_view slot, const CatalogueItem& item, Canvas& surface, double w, double h)> preview{};
};

}  // namespace zl
