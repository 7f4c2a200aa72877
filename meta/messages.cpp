// Toasts and the notice, built as ui trees and put on the page.
#include "meta/messages.h"

namespace zl {

using ui::el;

void MetaMessages::toast(std::string_view text) {
    if (!dom_.exists(toastColumnId))
        dom_.appendToBody(el("div", "qm-toasts").id(toastColumnId).attr("role", "status").attr("aria-live", "polite"));
    // With two toasts up, the oldest goes before the new one is added, so the column holds at most
    // two. The timers of a toast dropped here still run.
    while (toasts_.size() >= 2) {
        dom_.remove(toasts_.front());
        toasts_.pop_front();
    }
    // The serial only grows, so no id is used twice and a late timer of a dropped toast cannot
    // touch a newer one.
    std::string id = "qm-toast-" + std::to_string(++serial_);
    toasts_.push_back(id);
    dom_.append(toastColumnId, el("div", "qm-toast", text).id(id));
    clock_.setTimeout(toastFadeMs, [this, id] { dom_.setClass(id, "out", true); });
    // Erased by id, not from the front: a toast pushed out early is already gone from the list,
    // and popping would drop another's id.
    clock_.setTimeout(toastGoneMs, [this, id] {
        dom_.remove(id);
        std::erase(toasts_, id);
    });
}

void MetaMessages::notice(std::string_view text) {
    if (dom_.exists(noticeId)) return;
    dom_.appendToBody(el("div", "qm-notice")
                          .id(noticeId)
                          .attr("role", "alertdialog")
                          .attr("aria-modal", "true")
                          .attr("aria-label", text)
                          .add(el("div", "qm-spinner").attr("aria-hidden", "true"))
                          .add(el("b", "qm-notice-text", text))
                          .add(el("p", "qm-notice-line", "This takes a few seconds. Your progress is safe.")));
}

}  // namespace zl
