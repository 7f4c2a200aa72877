// The look slots the game gives the seasonal layer (ship paint and skies), for catalogues built in
// tests.
#pragma once

#include <vector>

#include "meta/catalogue.h"

namespace zl::test {

inline const std::vector<LookSlot> gameSlots{{"ship", "Ship paint", "ship paint"}, {"sky", "Skies", "sky"}};

}  // namespace zl::test
