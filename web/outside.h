// The ports that reach outside the game, in the browser (see web/outside.js):
//   WebClipboard: navigator.clipboard.writeText;
//   WebShare: navigator.share, the system's share sheet where the browser has one;
//   WebOpener: in the desktop window the host's URL opener, on Android the window itself, in a
//   browser a new window with no link back to the game; whenever that fails, the game's own
//   window goes to the address.
// The browser answers clipboard and share requests later; the outcomes come back through
// zl_outside_done, never while the request is being made.
// Not implemented: reading the clipboard, sharing files.
#pragma once

#include <string>

#include "platform/clipboard.h"
#include "platform/opener.h"
#include "platform/share.h"

namespace zl {

class WebClipboard final : public Clipboard {
public:
    bool available() override;
    void writeText(std::string_view text, Done done) override;
};

class WebShare final : public Share {
public:
    bool available() override;
    void share(const ShareData& data, Done done) override;
};

class WebOpener final : public Opener {
public:
    void open(std::string_view url) override;
    void navigate(std::string_view url) override;
};

}  // namespace zl
