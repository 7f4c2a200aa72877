// A Gamepads port whose pad a test plugs in, holds buttons on and pulls out.
#pragma once

#include <optional>

#include "platform/gamepad.h"

namespace zl::test {

struct FakePads : Gamepads {
    std::optional<PadState> pad;  // none: no pad connected
    std::optional<PadState> read() override { return pad; }
};

}  // namespace zl::test
