// The HUD's values, its change key and the time and gap formats.
#include "progress/hud_view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace zl {

namespace {

// Turns the state of a race into the texts and flags of the HUD, keeping nothing between calls.
// Hud::update asks hudFrame for a new frame when hudKey's text changes, so a value added to the
// frame needs a part in the key too, or it can go stale on the page.
constexpr double maxGapSeconds = 3600;  // a ghost an hour away reads as an hour away

}  // namespace

std::string formatTime(double seconds) {
    if (!(seconds > 0)) seconds = 0;  // negative and NaN read as zero
    // Rounding to whole hundredths before splitting lets a carry reach the minutes: 59.996 becomes
    // 6000 and reads "1:00.00", not "0:60.00".
    auto hundredths = static_cast<long long>(std::floor(seconds * 100 + 0.5));
    char out[48];
    std::snprintf(out, sizeof out, "%lld:%02lld.%02lld", hundredths / 6000, hundredths / 100 % 60, hundredths % 100);
    return out;
}

std::string formatGap(double seconds) {
    if (!std::isfinite(seconds)) seconds = 0;
    const long long hundredths = std::llround(std::clamp(seconds, -maxGapSeconds, maxGapSeconds) * 100);
    // The sign comes from the rounded number, so -0.004 reads "0.00" without a minus.
    const std::string_view sign = hundredths > 0 ? "+" : hundredths < 0 ? minusSign : "";
    const long long whole = std::llabs(hundredths);
    char digits[32];
    std::snprintf(digits, sizeof digits, "%lld.%02lld", whole / 100, whole % 100);
    return std::string(sign) + digits;
}

std::string hudKey(const Race& race) {
    auto whole = [](double v) { return std::to_string(static_cast<long long>(v)); };
    std::string key;
    // The bar keeps neighbouring numbers apart: without it, place 1 in lap 12 would look like
    // place 11 in lap 2.
    key += std::to_string(race.place()) + '|';
    key += std::to_string(race.lap()) + '|';
    // Time counts in tenths and the boost in fortieths, which limits how often the page is
    // rewritten: 12.34 s gives 123, and 12.39 s gives the same.
    key += whole(std::floor(race.t * 10)) + '|';
    key += whole(std::floor(race.p.boost * 40 + 0.5)) + '|';
    key += race.p.boostT > 0 ? "true|" : "false|";
    key += std::to_string(race.p.coins) + '|';
    key += std::string(stateName(race.state)) + '|';
    key += whole(std::ceil(race.count));
    return key;
}

HudFrame hudFrame(const Race& race, std::optional<double> gap) {
    HudFrame f;
    if (gap) f.gap = formatGap(*gap);
    int place = race.place();
    f.place = std::to_string(place);
    // The player is not in cars, hence the one added.
    f.field = std::string(ordinalSuffix(place)) + " / " + std::to_string(race.cars.size() + 1);
    f.lap = "Lap " + std::to_string(race.lap()) + "/" + std::to_string(race.laps);
    f.time = formatTime(race.t);
    f.coins = std::to_string(race.p.coins);
    f.boosting = race.p.boostT > 0;
    f.boostReady = race.p.boost >= 0.2 && !f.boosting;
    f.boostFill = std::to_string(std::lround(race.p.boost * 100)) + "%";
    bool counting = race.state == RaceState::count;
    if (counting || race.t <= 0.8)
        f.countdown = counting ? std::to_string(std::max(1L, std::lround(std::ceil(race.count)))) : "GO!";
    return f;
}

}  // namespace zl
