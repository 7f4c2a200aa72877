// The HUD and the toasts on the page.
#include "progress/hud.h"

namespace zl {

// Writes the race's values and short messages into page elements named by the hudId constants.
// show prepares the HUD for a track and forgets what was drawn, so the next update draws
// everything; after that, update touches the page when hudKey gives a new text. update does not
// look at visible_. Toasts shares no state with Hud: each toast is an element of its own, which
// the clock's timers fade and remove.
Hud::Hud(Dom& dom) : dom_(dom) { dom_.setHidden(hudId::layer, true); }

void Hud::show(const TrackDef& def) {
    visible_ = true;
    lastKey.clear();
    countText_.clear();
    // The flag and the element are reset together, because update switches the element just when
    // the flag differs.
    gapShown_ = false;
    dom_.setHidden(hudId::gap, true);
    dom_.setText(hudId::track, def.index < 0 ? std::string("Daily sprint") : def.name);
    dom_.setHidden(hudId::position, def.index < 0);
    dom_.setHidden(hudId::layer, false);
}

void Hud::hide() {
    visible_ = false;
    dom_.setHidden(hudId::layer, true);
}

void Hud::update(const Race& race, std::optional<double> gap) {
    std::string key = hudKey(race);
    if (key == lastKey) return;
    lastKey = std::move(key);
    const HudFrame f = hudFrame(race, gap);

    if (f.gap.has_value() != gapShown_) {
        gapShown_ = f.gap.has_value();
        dom_.setHidden(hudId::gap, !gapShown_);
    }
    if (f.gap) {
        dom_.setText(hudId::gapTime, *f.gap);
        // The sign written by formatGap picks the colour class. A gap of "0.00" has no sign, so
        // both classes come off.
        dom_.setClass(hudId::gap, "behind", f.gap->starts_with('+'));
        dom_.setClass(hudId::gap, "ahead", f.gap->starts_with(minusSign));
    }
    dom_.setText(hudId::place, f.place);
    dom_.setText(hudId::field, f.field);
    dom_.setText(hudId::lap, f.lap);
    dom_.setText(hudId::time, f.time);
    dom_.setText(hudId::coins, f.coins);
    dom_.setClass(hudId::boost, "ready", f.boostReady);
    dom_.setClass(hudId::boost, "boosting", f.boosting);
    dom_.setStyle(hudId::boost, "--fill", f.boostFill);

    dom_.setHidden(hudId::countdown, !f.countdown);
    if (!f.countdown) {
        countText_.clear();
        return;
    }
    // Other values in the key keep changing while "GO!" stands; without this return it would pop
    // in again at each redraw.
    if (*f.countdown == countText_) return;
    countText_ = *f.countdown;
    dom_.setText(hudId::countdown, countText_);
    // Setting a class that is already there would not replay its animation, so two classes take
    // turns.
    popB_ = !popB_;  // each new number pops in again
    dom_.setClass(hudId::countdown, "pop-a", !popB_);
    dom_.setClass(hudId::countdown, "pop-b", popB_);
}

Toasts::Toasts(Dom& dom, Clock& clock, IconLookup icons) : dom_(dom), clock_(clock), icons_(std::move(icons)) {}

void Toasts::toast(std::string_view text, std::string_view icon) {
    std::string id = "toast-" + std::to_string(++next_);
    ui::Node node = ui::el("div", "toast").id(id);
    if (std::string src = icon.empty() || !icons_ ? std::string() : icons_(icon); !src.empty())
        node.push(ui::el("img", "toast-icon").attr("src", src).attr("alt", ""));
    node.push(ui::el("span", "toast-text", text));

    // The ids count up and are not reused, so the pending timers of a toast removed early cannot
    // hit a newer one.
    while (shown_.size() >= 2) {  // at most two at once, the new one included
        dom_.remove(shown_.front());
        shown_.erase(shown_.begin());
    }
    dom_.append(hudId::toasts, node);
    shown_.push_back(id);

    clock_.setTimeout(exitMs, [this, id] { dom_.setClass(id, "out", true); });
    clock_.setTimeout(removeMs, [this, id] {
        dom_.remove(id);
        std::erase(shown_, id);
    });
}

}  // namespace zl
