// The seasonal layer's messages on the page: toasts (at most two, each fading on its own timer)
// and the blocking notice of the desktop update. Dom and Clock are all it needs.
#pragma once

#include <deque>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/dom.h"

namespace zl {

inline constexpr std::string_view toastColumnId = "qm-toasts";
inline constexpr std::string_view noticeId = "qm-notice";
inline constexpr double toastFadeMs = 2600;
inline constexpr double toastGoneMs = 3100;

class MetaMessages {
public:
    MetaMessages(Dom& dom, Clock& clock) : dom_(dom), clock_(clock) {}

    void toast(std::string_view text);
    void notice(std::string_view text);  // once: a notice already shown stays as it is
    void clearNotice() { dom_.remove(noticeId); }

private:
    Dom& dom_;
    Clock& clock_;
    std::deque<std::string> toasts_;  // ids of the shown toasts, oldest first
    int serial_ = 0;
};

}  // namespace zl
