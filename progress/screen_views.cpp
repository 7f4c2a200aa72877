// The screens as ui trees built from the ScreenState: main menu, track picker, garage, how to
// play, settings, pause and results, with their shared pieces (brand line, coin pill, stars,
// buttons). The looks are the stylesheet's (assets/style.css); the few values computed here are
// handed back as style values.
#include "progress/screen_views.h"

#include <algorithm>

#include "platform/settings.h"
#include "progress/board_view.h"
#include "progress/settings_view.h"

namespace zl {

using ui::el;

namespace {

ui::Node screenRoot(std::string_view name) {
    // The screens built here share one root id, which lets tracksScreen address its region colour
    // to the root. The name is carried both as a class and in data-screen.
    return el("div", "screen " + std::string(name)).id(screenRootId).attr("data-screen", name);
}

// A button with a bold label and an optional small second line under it.
ui::Node lineButton(std::string_view classes, std::string_view label, std::string_view line, std::string_view action,
                    std::string_view arg = {}) {
    // The button is made without text of its own, so that the label and the line can be separate
    // children with separate looks.
    ui::Node b = ui::button(classes, {}, action, arg);
    b.push(el("span", "label", label));
    if (!line.empty()) b.push(el("small", "line", line));
    return b;
}

ui::Node disabled(ui::Node button, bool off) {
    // In HTML the mere presence of this attribute disables a button, whatever its value, so an
    // enabled one must go without it.
    return off ? std::move(button).attr("disabled", "") : std::move(button);
}

// Three stars in a row, the first `lit` of them filled.
ui::Node stars(int lit, std::string_view classes) {
    // The img role and the label make the three spans one picture to a screen reader. With lit at
    // 2, two spans are filled and the label says "2 of 3 stars". The count is not clamped here;
    // starsForPlace keeps it within 0..3.
    ui::Node row = el("span", classes).attr("role", "img").attr("aria-label", std::to_string(lit) + " of 3 stars");
    for (int i = 0; i < 3; ++i) row.push(el("span", i < lit ? "star lit" : "star"));
    return row;
}

ui::Node row(ui::Node a, ui::Node b) { return el("div", "row").add(std::move(a)).add(std::move(b)); }

ui::Node title(std::string_view text, std::string_view classes = "title") {
    // The title has a fixed id, and ids must be unique in a page, so a screen may hold one title
    // at most.
    return el("h2", classes, text).id(screenTitleId);
}

// The control that takes focus when its screen is shown anew.
ui::Node focused(ui::Node control) { return std::move(control).attr(ui::focusAttr, ""); }

}  // namespace

std::string groupDigits(long long n, std::string_view sep) {
    // The sign is removed in unsigned arithmetic because the lowest long long has no positive
    // counterpart in its own type. There the subtraction wraps to the right magnitude, and -5
    // simply gives 5.
    unsigned long long magnitude = n < 0 ? 0ULL - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
    std::string digits = std::to_string(magnitude);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A separator goes in where the digits still to come are a multiple of three: in 1234567
        // that is before the 2 (six left) and before the 5 (three left). The test on i keeps one
        // from leading a number such as 123.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += sep;
        out += digits[i];
    }
    return n < 0 ? "-" + out : out;
}

namespace {

// The locale's own number format is used when the state carries one; calling an empty
// std::function would throw, hence the test.
std::string count(const ScreenState& s, long long n) { return s.localeNumber ? s.localeNumber(n) : groupDigits(n); }

// Adds the named icon as a picture; nothing when the game has no such icon.
void pushIcon(const ScreenState& s, ui::Node& parent, std::string_view name, std::string_view classes,
              std::string_view alt = {}) {
    // A state without an icon lookup is allowed, and an empty std::function must not be called. An
    // empty alt, the default, marks the picture as decoration, which suits icons that stand beside
    // a text label.
    if (!s.icons) return;
    std::string src = s.icons(name);
    if (src.empty()) return;
    parent.push(el("img", classes).attr("src", src).attr("alt", alt));
}

ui::Node iconButton(const ScreenState& s, std::string_view classes, std::string_view iconName, std::string_view label,
                    std::string_view action, std::string_view arg = {}) {
    // The icon goes in before the label, and a missing icon leaves a working button with its text.
    ui::Node b = ui::button(classes, {}, action, arg);
    pushIcon(s, b, iconName, "icon");
    b.push(el("span", "label", label));
    return b;
}

}  // namespace

ui::Node brand() {
    ui::Node link = el("a", "brand")
                        .attr("href", settings::makerSite)
                        .attr("target", "_blank")
                        .attr("rel", "noopener");
    // The fixed width and height let the browser keep room for the mark before the picture has
    // loaded, so the bar does not shift. The alt is empty because the words beside it already give
    // the name.
    link.push(el("img", "brand-mark").attr("src", "./quolma-mark.svg").attr("alt", "").attr("width", "36").attr("height", "17"));
    link.push(el("span", "brand-words").add(el("span", "", "a ")).add(el("b", "", "quolma")).add(el("span", "", " game")));
    link.push(el("span", "brand-dot", "·").attr("aria-hidden", "true"));
    link.push(el("span", "brand-by", "by " + std::string(settings::makerName)));
    return link;
}

ui::Node coinPill(const ScreenState& s) {
    ui::Node pill = el("div", "coin-pill");
    pushIcon(s, pill, "coin", "icon-coin", "Coins");
    // This is what can still be spent, not the total ever earned, so it drops when buyPerk raises
    // the spent count. The icon's alt text "Coins" is what names the number for a screen reader.
    pill.push(el("span", "coin-count", std::to_string(spendableCoins(s.save))));
    return pill;
}

namespace {

ui::Node topBar(const ScreenState& s, std::string_view backAction, bool withCoins) {
    ui::Node bar = el("div", "topbar");
    bar.push(ui::button("btn small ghost back", "← Back", backAction));
    if (withCoins) bar.push(coinPill(s));
    return bar;
}

ui::Node shipPicture(const ScreenState& s) {
    // The frame is returned even when no picture could be added, so the screens that place it keep
    // their structure.
    ui::Node frame = el("div", "ship-frame");
    pushIcon(s, frame, "ship", "ship-pic");
    return frame;
}

}  // namespace

Screen menuScreen(const ScreenState& s) {
    const SaveData& save = s.save;
    // nextTrack stays within 0..trackCount - 1, so its result serves as an index into the names
    // and, as text, as the argument of the play button.
    int next = nextTrack(save);
    std::string nextName(trackNames[static_cast<std::size_t>(next)]);

    ui::Node screen = screenRoot("menu");
    screen.push(el("div", "topbar").add(brand()).add(coinPill(s)));

    // The name with its ship, and the buttons: one column, or side by side in a low wide window.
    ui::Node head = el("div", "menu-head");
    head.push(el("h1", "logo", "zephlark"));
    head.push(el("p", "subtitle", "Cloud Rally"));
    head.push(el("p", "tagline", "Race through the sky. Drift. Boost. Win."));
    head.push(shipPicture(s));
    ui::Node body = el("div", "menu-actions");
    if (s.metaBar) body.push(*s.metaBar);
    // A saved race takes over the big button and the focus, and the race button steps down to a
    // plain one that still starts the next track. One control is focused in either branch; keep it
    // so when adding a button.
    if (!s.saved.empty()) {  // side by side in a low window
        body.push(el("div", "menu-go")
                      .add(focused(lineButton("btn big primary", "Continue", s.saved, "resume-saved")))
                      .add(ui::button("btn", "Race: " + nextName, "play", std::to_string(next))));
    } else {
        body.push(focused(lineButton("btn big primary", "Race", nextName, "play", std::to_string(next))));
    }
    body.push(row(iconButton(s, "btn", "trophy", "Tracks", "tracks"), iconButton(s, "btn", "coin", "Garage", "garage")));

    // The record of an earlier day stays in the save until something replaces it, so the day must
    // match before its time is shown. A best of 0 means no time yet, and then the line falls back
    // to the invitation.
    bool bestToday = save.daily.day == s.today && save.daily.best > 0;
    ui::Node daily = ui::button("btn daily", {}, "daily");
    pushIcon(s, daily, "crystal", "icon");
    daily.push(el("span", "daily-text")
                   .add(el("span", "label", "Daily sprint"))
                   .add(el("small", "line",
                           bestToday ? "Best today " + formatTime(save.daily.best) : "Time trial, new every day")));
    body.push(el("div", "menu-daily")  // side by side in a low window
                  .add(std::move(daily))
                  .add(ui::button("btn small ghost board-link", "Today's board", "board")));

    body.push(row(ui::button("btn small ghost", "How to play", "how"),
                  ui::button("btn small ghost", "Settings", "settings")));
    screen.push(el("div", "menu-body")
                    .add(std::move(head))
                    .add(std::move(body))
                    .add(el("p", "stats",
                            "Stars " + std::to_string(totalStars(save)) + " / " + std::to_string(maxStars) + " · " +
                                std::to_string(save.wins) + " races won · " + count(s, save.crystals) + " crystals")));
    screen.push(el("p", "foot", "Free to play. Fair to play. No ads, ever."));
    // The remaining members keep their defaults: the menu gives no action to go back with and no
    // computed styles.
    return {std::move(screen), ScreenMode::plain};
}

// The region must lie within 0..regionCount - 1, as it indexes the region names and colours
// without a check here. It need not be open: a closed one is drawn with its cards locked.
Screen tracksScreen(const ScreenState& s, int region) {
    const SaveData& save = s.save;
    ui::Node screen = screenRoot("tracks");
    screen.push(topBar(s, "menu", true));

    ui::Node tabs = el("div", "tabs");
    for (int r = 0; r < regionCount; ++r) {
        // The face of the tab counts from 1 while its argument counts from 0, so the tab reading
        // "1" asks for region 0. The number alone says little aloud, so the label carries the
        // region's name. The id is the address for the tab's colour further down.
        ui::Node tab = ui::button(r == region ? "tab on" : "tab", std::to_string(r + 1), "tracks", std::to_string(r))
                           .id("region-tab-" + std::to_string(r))
                           .attr("aria-label", regions[static_cast<std::size_t>(r)].name);
        if (r == region) tab.attrs.emplace_back("aria-current", "true");
        // Closed regions keep their tabs, disabled, so the player sees that there is more to open.
        tabs.push(disabled(std::move(tab), !isRegionOpen(save, r)));
    }
    screen.push(std::move(tabs));
    screen.push(title(regions[static_cast<std::size_t>(region)].name, "title region-name"));
    screen.push(el("p", "lead", "Win for 3 stars. Finish in the top 3 to open the next track."));

    ui::Node cards = el("div", "cards");
    bool marked = false;
    for (int i = region * tracksPerRegion; i < (region + 1) * tracksPerRegion; ++i) {
        bool open = isTrackOpen(save, i);
        auto place = save.place.find(i);
        // A stored place counts here only if the track is open, so a record with a place on track
        // 5 but none on track 4 still shows track 5 as locked. The iterator may be read only where
        // finished is true.
        bool finished = open && place != save.place.end();
        std::string line;
        if (!open) line = "Finish top 3 on the track before";
        else if (!finished) line = std::to_string(trackLaps) + " laps · " + std::to_string(shipCount) + " ships";
        else {
            line = "Best: " + ordinal(place->second);
            // Places and times are separate maps, and a damaged entry can be dropped from one
            // alone, so a finished track may lack a time. The card then shows just the place.
            if (auto time = save.time.find(i); time != save.time.end()) line += " · " + formatTime(time->second);
        }
        ui::Node card = ui::button("card track", {}, "play", std::to_string(i));
        card.push(el("span", "track-num", std::to_string(i + 1)));
        card.push(el("span", "track-info")
                      .add(el("span", "track-name", trackNames[static_cast<std::size_t>(i)]))
                      .add(el("span", "track-line", line)));
        // An open track shows its row of stars even with none filled, which is the case both
        // before the first finish and after a 4th place or worse.
        if (open) card.push(stars(finished ? starsForPlace(place->second) : 0, "stars"));
        else card.push(el("span", "lock").attr("aria-hidden", "true"));
        // The first open card takes the focus, and marked keeps later ones from claiming it too.
        // If the region has no open track, no card is focused.
        if (open && !marked) card = focused(std::move(card));
        marked = marked || open;
        cards.push(disabled(std::move(card), !open));
    }
    screen.push(std::move(cards));
    Screen out{std::move(screen), ScreenMode::plain, "menu"};

    // Region colours are data: they reach the page through the style object, never as markup.
    auto colour = [](int r) { return std::string(regionColors[static_cast<std::size_t>(r)]); };
    // The root gets the shown region's colour and the tabs their own. A custom property is
    // inherited, so without a value of its own a tab would take the root's colour.
    out.styles.push_back({std::string(screenRootId), "--region", colour(region)});
    for (int r = 0; r < regionCount; ++r) out.styles.push_back({"region-tab-" + std::to_string(r), "--region", colour(r)});
    return out;
}

Screen garageScreen(const ScreenState& s) {
    const SaveData& save = s.save;
    ui::Node screen = screenRoot("garage");
    screen.push(topBar(s, "menu", true));
    screen.push(title("Garage"));
    screen.push(el("p", "lead",
                   "Coins come from races and crystals. Upgrades last forever. Nothing here can be bought with money."));
    screen.push(shipPicture(s));

    ui::Node cards = el("div", "cards");
    for (const PerkDef& perk : perkDefs) {
        int level = perkLevel(save, perk.id);
        ui::Node info = el("div", "perk-info");
        info.push(el("p", "perk-name", perk.name)
                      .add(el("small", "perk-level", std::to_string(level) + "/" + std::to_string(maxPerkLevel))));
        info.push(el("p", "perk-desc", perk.desc));
        ui::Node bars = el("div", "bars").attr("aria-hidden", "true");
        // Level 2 lights the first two bars. The row is hidden from screen readers because the
        // level is already written beside the perk's name.
        for (int i = 0; i < maxPerkLevel; ++i) bars.push(el("span", i < level ? "bar lit" : "bar"));
        info.push(std::move(bars));

        ui::Node buy;
        if (level >= maxPerkLevel) {
            buy = disabled(ui::button("btn small ghost buy", "Maxed", "perk", perk.id), true);
        } else {
            // Reading the price is possible in this branch alone: at the top level there is no
            // further step, and the index would run past the end of costs.
            int price = perk.costs[static_cast<std::size_t>(level)];
            buy = ui::button("btn small primary buy", {}, "perk", perk.id);
            pushIcon(s, buy, "coin", "icon-coin");
            buy.push(el("span", "price", std::to_string(price)));
            // This mirrors the test in buyPerk, so the button is live just when the purchase would
            // succeed. Coins equal to the price are enough: 120 buys the first Engine step.
            buy = disabled(std::move(buy), spendableCoins(save) < price);
        }
        cards.push(el("div", "card perk").attr("data-perk", perk.id).add(std::move(info)).add(std::move(buy)));
    }
    screen.push(std::move(cards));
    return {std::move(screen), ScreenMode::plain, "menu"};
}

Screen howScreen(const ScreenState& s) {
    ui::Node screen = screenRoot("how");
    screen.push(topBar(s, "menu", false));
    screen.push(title("How to play"));

    struct Tip {
        std::string_view word, sentence;
    };
    // The braced list lives as long as the loop, and its views point at string literals. The
    // sentence is given a leading space when it is pushed, because the bold word and the sentence
    // are separate elements that would otherwise run together.
    for (auto [word, sentence] :
         {Tip{"Steer:", "hold the left or right side of the screen (or use the arrow keys). Your ship speeds up by itself."},
          Tip{"Drift:", "lean hard into a sharp bend. Sparks fly and your boost charges."},
          Tip{"Boost:", "tap the boost button (or Space) for a burst of speed. Crystals fill it too."}})
        screen.push(el("p", "card tip").add(el("b", "", word)).add(el("span", "", std::string(" ").append(sentence))));

    struct Thing {
        std::string_view icon, title, line;
    };
    for (auto [iconName, title, line] :
         {Thing{"ring", "Gold rings", "Fly through for extra speed."},
          Thing{"crystal", "Crystals", "Coins for the garage and boost energy."},
          Thing{"rock", "Floating rocks", "Hitting one costs a lot of speed. Steer around them."}}) {
        ui::Node card = el("div", "card thing");
        pushIcon(s, card, iconName, "icon-xl");
        card.push(el("div", "thing-text").add(el("strong", "", title)).add(el("p", "", line)));
        screen.push(std::move(card));
    }
    screen.push(el("p", "card note",
                   "Win a race for 3 stars, 2nd place for 2, 3rd for 1. Finish in the top 3 to open the next track. "
                   "Leaving the road through the clouds slows you down."));
    // This part is built from the player's bindings, so it follows keys chosen in the settings.
    screen.push(keyboardControls(s.save.settings.keys));
    screen.push(padControls(s.pad));
    return {std::move(screen), ScreenMode::plain, "menu"};
}

// Opened from the pause screen, the settings are modal and lead back there; opened from the menu,
// they are a plain screen that leads back to the menu. The back button in the bar and the action
// returned with the screen must name the same target, so change both together.
Screen settingsScreen(const ScreenState& s, bool fromPause) {
    const SaveData& save = s.save;
    ui::Node screen = screenRoot("settings");
    screen.push(topBar(s, fromPause ? "back-pause" : "menu", false));
    screen.push(title("Settings"));
    screen.push(switchRow("Sound effects", "sound", save.settings.sound));
    screen.push(switchRow("Music", "music", save.settings.music));
    screen.push(volumeSliders(save.settings));
    screen.push(switchRow("Larger text", "largeText", save.settings.largeText));
    screen.push(switchRow("Vibration", "vibration", save.settings.vibration));
    // The test asks whether there is a value, not whether it is true: a value of false still shows
    // the row, switched off, while an empty one leaves it out.
    if (s.fullscreen) screen.push(switchRow("Full screen", "fullscreen", *s.fullscreen));
    screen.push(keysSection(save.settings.keys, s.keys));
    // The reset button and the notes on saved progress are left out over a paused race, so
    // progress cannot be wiped from there.
    if (!fromPause) {
        if (s.setAside)
            screen.push(el("p", "lead set-aside", progressSetAsideLine));
        screen.push(el("p", "lead", "Progress is saved on this device. quolma accounts with cloud saves are coming."));
        screen.push(ui::button("btn small ghost danger", "Reset progress", "reset").id(resetButtonId));
    }
    screen.push(el("p", "version", "zephlark v" + std::string(settings::appVersion)));
    return {std::move(screen), fromPause ? ScreenMode::modal : ScreenMode::plain, fromPause ? "back-pause" : "menu"};
}

// The mute button's label follows the remembered switches, not the sound itself: with both
// switches turned off by hand it still reads "Mute". Its action is the same in both states. Going
// back from this screen resumes the race.
Screen pauseScreen(const ScreenState& s) {
    ui::Node screen = screenRoot("pause");
    screen.push(title("Paused"));
    screen.push(focused(ui::button("btn big primary", "Resume", "resume")));
    screen.push(ui::button("btn", "Restart race", "restart"));
    screen.push(row(ui::button("btn", "Settings", "pause-settings"),
                    ui::button("btn", s.save.settings.muted ? "Unmute" : "Mute", "mute")));
    screen.push(ui::button("btn ghost danger", "Leave race", "quit"));
    return {std::move(screen), ScreenMode::modal, "resume"};
}

// The sprint is tested first, so its place has no effect on the heading. Otherwise 1st has words
// of its own, 2nd and 3rd get an exclamation mark, and 4th and below do not.
std::string resultTitle(const RaceResult& r) {
    if (r.daily) return "Sprint done";
    if (r.place == 1) return "You won!";
    return ordinal(r.place) + (r.place <= 3 ? " place!" : " place");
}

// The gap reads as the HUD's pill read it at the line, so both agree to the hundredth.
GhostComparison compareWithGhost(double gap) {
    const std::string shown = formatGap(gap);
    // The sign is taken from the formatted text, not from the number, so a gap that reads "0.00"
    // counts as level. A gap of 0.4 reads "+0.40" and becomes "Ghost ahead by 0.40 s".
    if (shown.starts_with('+')) return {"Ghost ahead by " + shown.substr(1) + " s"};
    // The true minus sign takes several bytes in UTF-8, so its own size must be cut off; cutting
    // one byte would leave a broken character. A gap of -1.23 becomes "Ghost beaten by 1.23 s" and
    // is marked as beaten.
    if (shown.starts_with(minusSign)) return {"Ghost beaten by " + shown.substr(minusSign.size()) + " s", true};
    return {"Level with the ghost"};
}

std::string behindWinner(double gap) {
    // From a minute on the gap reads in minutes, so 75.5 gives "+1:15.50", while 3.2 gives
    // "+3.20". A dead heat formats without a sign and gets its plus here, as "+0.00", so that it
    // still reads as a gap.
    if (gap >= 60) return "+" + formatTime(gap);
    const std::string shown = formatGap(gap);
    return shown.starts_with('+') ? shown : "+" + shown;
}

namespace {

ui::Node sheetCard(std::string_view classes, std::string_view heading, ui::Node list) {
    return el("section", "sheet-card " + std::string(classes))
        .add(el("h3", "sheet-head", heading))
        .add(std::move(list));
}

// The standings with each ship's gap to the winner, and the player's lap times with the best
// marked. The rivals' colours are data: they go out as style values.
ui::Node raceSheet(const RaceResult& r, std::vector<StyleValue>& styles) {
    ui::Node sheet = el("div", "sheet");
    if (!r.standings.empty()) {
        // The standings must come in finishing order, since the first entry's time is the base for
        // the other gaps and the places are counted from the list position.
        const double winner = r.standings.front().time;
        ui::Node list = el("ol", "standing-list");
        int place = 0;
        for (const Standing& ship : r.standings) {
            // The place is raised here, before the lines below use it, so this line must stay
            // first in the loop. The same id goes to the dot and to its style value, which is how
            // the colour finds its element.
            std::string dot = "standing-dot-" + std::to_string(++place);
            // A time of 0 or less stands for no time and shows a dash, even in first place. With
            // times of 80 and 81.25, the winner reads "1:20.00" and the second "+1.25".
            std::string gap = ship.time <= 0 ? "—" : place == 1 ? formatTime(ship.time) : behindWinner(ship.time - winner);
            list.push(el("li", ship.player ? "standing you" : "standing")
                          .add(el("span", "standing-place", std::to_string(place)))
                          .add(el("span", "standing-dot").id(dot).attr("aria-hidden", "true"))
                          .add(el("span", "standing-name", ship.name))
                          .add(el("span", "standing-gap", gap)));
            // A ship without a colour gets no style value, which leaves the dot to the stylesheet.
            if (!ship.colour.empty()) styles.push_back({dot, "--ship", ship.colour});
        }
        sheet.push(sheetCard("standings", "Standings", std::move(list)));
    }
    if (!r.laps.empty()) {
        // Of equal laps min_element gives the earliest, so one lap at most is marked: 31.2, 30.8
        // and 30.8 mark lap 2. The list is known to hold a lap at this point.
        const auto best = std::min_element(r.laps.begin(), r.laps.end()) - r.laps.begin();
        ui::Node list = el("ol", "lap-list");
        for (std::size_t i = 0; i < r.laps.size(); ++i) {
            // A single lap is not marked, because there is nothing for it to be best of.
            const bool marked = r.laps.size() > 1 && static_cast<std::ptrdiff_t>(i) == best;
            ui::Node lap = el("li", marked ? "lap best" : "lap").add(el("span", "lap-name", "Lap " + std::to_string(i + 1)));
            if (marked) lap.push(el("span", "lap-best", "Best"));
            list.push(std::move(lap).add(el("span", "lap-time", formatTime(r.laps[i]))));
        }
        sheet.push(sheetCard("laps", "Lap times", std::move(list)));
    }
    return sheet;
}

}  // namespace

Screen resultsScreen(const ScreenState& s, const RaceResult& r) {
    bool topThree = r.place <= 3;
    // The next track is offered on the same top-three limit that isTrackOpen uses. The last track
    // has none after it, and a sprint is not part of the sequence.
    bool showNext = !r.daily && topThree && r.def.index < trackCount - 1;

    // The seasonal layer finds this screen and its last row (Garage and Menu) by their marks: its
    // share button goes before that row, with the heading's text in its message.
    ui::Node screen = screenRoot("results").attr(ui::resultsAttr, resultTitle(r));
    // A sprint gets the gold heading whatever its place, just as it gets a trophy below instead of
    // stars.
    screen.push(title(resultTitle(r), r.daily || topThree ? "title result-title gold" : "title result-title lost"));
    screen.push(el("p", "lead", r.daily ? "Today's track · new one tomorrow" : r.def.name));
    if (r.daily) pushIcon(s, screen, "trophy", "trophy", "Trophy");
    else screen.push(stars(starsForPlace(r.place), "stars large"));

    ui::Node boxes = el("div", "boxes");
    boxes.push(el("div", "box").add(el("small", "", "Time")).add(el("strong", "result-time", formatTime(r.time))));
    if (r.daily) {
        boxes.push(el("div", "box").add(el("small", "", "Best today")).add(el("strong", "result-best", formatTime(r.dailyBest))));
    } else {
        ui::Node earned = el("strong", "result-earned");
        pushIcon(s, earned, "coin", "icon-coin");
        earned.push(el("span", "result-coins", "+" + std::to_string(r.coins)));
        boxes.push(el("div", "box").add(el("small", "", "Coins earned")).add(std::move(earned)));
    }
    screen.push(std::move(boxes));
    // These notes do not exclude one another; a single race may show several, in this order.
    if (r.best) screen.push(el("p", "flag", "New best time!"));
    if (r.newTrack) screen.push(el("p", "flag", "New track open!"));
    // The test is for the presence of a gap, so an exact tie of 0 still gets its line, while a
    // race without a ghost gets none.
    if (r.ghostGap) {
        const GhostComparison against = compareWithGhost(*r.ghostGap);
        screen.push(el("p", against.beaten ? "flag" : "lead", against.text));
    }
    if (r.newGhost) screen.push(el("p", "lead", "This run is your ghost now. Race again to chase it!"));
    // The rank line needs both a sprint and a board in the state. It is added to the screen at
    // this point, so the order of these statements is the order on the page.
    if (r.daily && s.board) pushRankLine(s, *s.board, screen);
    if (!r.daily && r.place >= 4)
        screen.push(el("p", "lead",
                       "Finish in the top 3 to open the next track. Coins from every race make your ship faster in "
                       "the garage."));
    // The rivals' colours are gathered while the sheet is built and must leave with the screen, so
    // the list is declared outside the condition. Without standings or laps no empty sheet is
    // added.
    std::vector<StyleValue> styles;
    if (!r.standings.empty() || !r.laps.empty()) screen.push(raceSheet(r, styles));
    // One of the two buttons is shown, and it takes the focus. Racing again needs its own action
    // after a sprint, since "restart" is the one used for a track race.
    if (showNext) screen.push(focused(ui::button("btn big primary", "Next track", "next")));
    else screen.push(focused(ui::button("btn big primary", "Race again", r.daily ? "daily" : "restart")));
    screen.push(row(ui::button("btn", "Garage", "garage"), ui::button("btn", "Menu", "menu")).attr(ui::resultsRowAttr, ""));
    return {std::move(screen), ScreenMode::pop, "menu", std::move(styles)};
}

}  // namespace zl
