// The looks this game lets the seasonal layer change, in the shop's order: the ship's paint and
// the sky. The catalogue's items for each slot are built from these.
#pragma once

#include <vector>

#include "meta/catalogue.h"

namespace zl {

inline const std::vector<LookSlot> gameLookSlots{{"ship", "Ship paint", "ship paint"}, {"sky", "Skies", "sky"}};

}  // namespace zl
