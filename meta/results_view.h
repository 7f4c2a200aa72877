// The seasonal layer's additions to the game's results screen, as a view: the "Challenge a
// friend" button and a row of the family's other games. Pure: the paint pass mounts them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui.h"

namespace zl {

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

// A game tile's colours, set through the style object once mounted: the tile's own and its
// initial's, dark on a light tile and white on a dark one.
struct TileLook {
    std::string id, colour, ink;
};
// The letter a tile shows for a game's title: its first letter or digit, in capitals.
std::string tileInitial(std::string_view title);

struct ResultsAdditions {
    ui::Node share;                   // goes before the screen's last row
    std::optional<ui::Node> games{};  // goes at the end; none without other games
    std::vector<TileLook> tiles{};
};

// For a results screen headed `title`; the row's tiles are numbered on from tileSerial.
ResultsAdditions resultsAdditions(std::string_view title, std::string_view gameTitle,
                                  const std::vector<FamilyGame>& row, int tileSerial);

}  // namespace zl
