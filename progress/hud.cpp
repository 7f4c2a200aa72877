// The HUD's markup, its change key and redraw, the time format and the toasts.
#include "progress/hud.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace zl {

namespace {

constexpr double maxGapSeconds = 3600;  // a ghost an hour away reads as an hour away

}  // namespace

std::string formatTime(double seconds) {
    if (!(seconds > 0)) seconds = 0;  // negative and NaN read as zero
    auto hundredths = static_cast<long long>(std::floor(seconds * 100 + 0.5));
    char out[48];
    std::snprintf(out, sizeof out, "%lld:%02lld.%02lld", hundredths / 6000, hundredths / 100 % 60, hundredths % 100);
    return out;
}

std::string formatGap(double seconds) {
    if (!std::isfinite(seconds)) seconds = 0;
    const long long hundredths = std::llround(std::clamp(seconds, -maxGapSeconds, maxGapSeconds) * 100);
    const std::string_view sign = hundredths > 0 ? "+" : hundredths < 0 ? minusSign : "";
    const long long whole = std::llabs(hundredths);
    char digits[32];
    std::snprintf(digits, sizeof digits, "%lld.%02lld", whole / 100, whole % 100);
    return std::string(sign) + digits;
}

std::string hudKey(const Race& race) {
    auto whole = [](double v) { return std::to_string(static_cast<long long>(v)); };
    std::string key;
    key += std::to_string(race.place()) + '|';
    key += std::to_string(race.lap()) + '|';
    key += whole(std::floor(race.t * 10)) + '|';
    key += whole(std::floor(race.p.boost * 40 + 0.5)) + '|';
    key += race.p.boostT > 0 ? "true|" : "false|";
    key += std::to_string(race.p.coins) + '|';
    key += std::string(stateName(race.state)) + '|';
    key += whole(std::ceil(race.count));
    return key;
}

Hud::Hud(Dom& dom) : dom_(dom) { dom_.setHidden(hudId::layer, true); }

void Hud::show(const TrackDef& def) {
    visible_ = true;
    lastKey.clear();
    countText_.clear();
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

    if (gap.has_value() != gapShown_) {
        gapShown_ = gap.has_value();
        dom_.setHidden(hudId::gap, !gapShown_);
    }
    if (gap) {
        const std::string text = formatGap(*gap);
        dom_.setText(hudId::gapTime, text);
        dom_.setClass(hudId::gap, "behind", text.starts_with('+'));
        dom_.setClass(hudId::gap, "ahead", text.starts_with(minusSign));
    }

    int place = race.place();
    dom_.setText(hudId::place, std::to_string(place));
    dom_.setText(hudId::field, std::string(ordinalSuffix(place)) + " / " + std::to_string(race.cars.size() + 1));
    dom_.setText(hudId::lap, "Lap " + std::to_string(race.lap()) + "/" + std::to_string(race.laps));
    dom_.setText(hudId::time, formatTime(race.t));
    dom_.setText(hudId::coins, std::to_string(race.p.coins));

    bool boosting = race.p.boostT > 0;
    dom_.setClass(hudId::boost, "ready", race.p.boost >= 0.2 && !boosting);
    dom_.setClass(hudId::boost, "boosting", boosting);
    dom_.setStyle(hudId::boost, "--fill", std::to_string(std::lround(race.p.boost * 100)) + "%");

    bool counting = race.state == RaceState::count;
    bool shown = counting || race.t <= 0.8;
    dom_.setHidden(hudId::countdown, !shown);
    if (!shown) {
        countText_.clear();
        return;
    }
    std::string text = counting ? std::to_string(std::max(1L, std::lround(std::ceil(race.count)))) : "GO!";
    if (text == countText_) return;
    countText_ = text;
    dom_.setText(hudId::countdown, text);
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
