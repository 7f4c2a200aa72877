// The Clipboard port: puts a text on the system clipboard. Writing can fail (no clipboard, no
// permission, the page not focused); the outcome arrives later, on the game's one thread.
#pragma once

#include <functional>
#include <string_view>

namespace zl {

class Clipboard {
public:
    using Done = std::function<void(bool written)>;

    virtual ~Clipboard() = default;
    virtual bool available() = 0;  // whether the platform offers a clipboard the page may write
    // Without a clipboard the outcome is false; done may be empty when the outcome does not matter.
    virtual void writeText(std::string_view text, Done done = {}) = 0;
};

}  // namespace zl
