// The Opener port: addresses outside the game. `open` shows an address without leaving the
// game (the desktop host's system browser, or a new browser window with no link back to the
// game), and sends the game's own window there when that is impossible. `navigate` sends the
// game's own window to an address. Only mailto:, tel:, http: and https: addresses are opened;
// others are dropped.
#pragma once

#include <string_view>

namespace zl {

class Opener {
public:
    virtual ~Opener() = default;
    virtual void open(std::string_view url) = 0;
    virtual void navigate(std::string_view url) = 0;
};

}  // namespace zl
