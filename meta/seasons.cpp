// The seasons calendar. Date keys and MM-DD texts are compared as texts, which orders
// zero-padded keys correctly; day counts go through the calendar, never through instants.
#include "meta/seasons.h"

#include <algorithm>
#include <cstdio>

#include "platform/calendar.h"
#include "platform/json_numbers.h"
#include "platform/json_read.h"

namespace zl {

using json = nlohmann::ordered_json;

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Days since 1970-01-01 of a YYYY-MM-DD text, months and days past their end rolling over.
std::optional<long long> dayNumber(std::string_view key) {
    auto f = dayKeyFields(key);
    if (!f) return std::nullopt;
    const int m0 = f->month - 1;  // month 0 or 13 move into the year before or after
    // C++ division rounds towards zero, so months before January need their own formula. Month 0
    // gives m0 = -1, hence year - 1 and month 12; month 13 gives m0 = 12, hence year + 1 and month
    // 1.
    const int year = f->year + (m0 >= 0 ? m0 / 12 : (m0 - 11) / 12);
    const int month = ((m0 % 12) + 12) % 12 + 1;
    // Counting on from the first of the month lets a day past the month's end roll over:
    // 2026-02-30 is 1 February plus 29 days, which is 2 March.
    return daysFromCivil({year, month, 1}) + f->day - 1;
}

// Checks the form only, two digits on each side of a hyphen; whether such a month or day exists is
// not tested here.
bool isMonthDay(std::string_view md) {
    return md.size() == 5 && md[2] == '-' && digitsAt(md, 0, 2) && digitsAt(md, 3, 2);
}

// The padding to four digits keeps the keys built from it in date order when they are compared as
// texts.
std::string yearOf(int year) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d", year);
    return text;
}

// A missing member and one that is not a string both read as empty, so optional members never make
// reading fail.
std::string textMember(const json& object, const char* name) {
    auto it = object.find(name);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Accepts 2 to 24 characters, each a lower-case ASCII letter, a digit or a hyphen. The type is
// tested first because get_ref throws on a value that is not a string.
bool matchesId(const json& id) {
    if (!id.is_string()) return false;
    const auto& text = id.get_ref<const std::string&>();
    if (text.size() < 2 || text.size() > 24) return false;
    for (char c : text)
        if (!((c >= 'a' && c <= 'z') || isDigit(c) || c == '-')) return false;
    return true;
}

// Accepts "#" and exactly six hex digits in either case; the short form "#fff" is refused.
bool matchesColour(const json& colour) {
    if (!colour.is_string()) return false;
    const auto& text = colour.get_ref<const std::string&>();
    if (text.size() != 7 || text[0] != '#') return false;
    for (std::size_t i = 1; i < 7; ++i) {
        char c = text[i];
        if (!(isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
    }
    return true;
}

// Validation covers only the id, the name and the palette's base, so the other texts may come out
// empty here. A kind other than "event" or "base" is kept, but currentSeasonOn then never picks
// the season.
SeasonDef readSeasonDef(const json& entry) {
    SeasonDef def;
    def.id = textMember(entry, "id");
    def.name = textMember(entry, "name");
    def.kind = textMember(entry, "kind");
    def.from = textMember(entry, "from");
    def.to = textMember(entry, "to");
    if (auto it = entry.find("dates"); it != entry.end() && it->is_array()) {
        // Only pairs of two date keys can hold a day; anything else in the list never does.
        def.dates.emplace();
        // The list now exists even if no pair survives, and seasonWindow then finds no day at all
        // instead of turning to from and to.
        for (const json& pair : *it) {
            if (!pair.is_array() || pair.size() < 2 || !pair[0].is_string() || !pair[1].is_string()) continue;
            DateWindow window{pair[0].get<std::string>(), pair[1].get<std::string>()};
            // Both ends must read as day keys, since seasonWindow compares them with the day as
            // plain texts.
            if (dayKeyFields(window.start) && dayKeyFields(window.end)) def.dates->push_back(std::move(window));
        }
    }
    def.motif = textMember(entry, "motif");
    def.particles = textMember(entry, "particles");
    def.tagline = textMember(entry, "tagline");
    if (auto it = entry.find("palette"); it != entry.end() && it->is_object()) {
        def.palette = {textMember(*it, "base"), textMember(*it, "deep"), textMember(*it, "light"),
                       textMember(*it, "accent"), textMember(*it, "glow")};
    }
    return def;
}

// The value of name in a page query ("?debug&season=halloween"); none when it is not there.
std::optional<std::string_view> queryValue(std::string_view query, std::string_view name) {
    if (!query.empty() && query.front() == '?') query.remove_prefix(1);
    while (!query.empty()) {
        std::string_view item = query.substr(0, query.find('&'));
        // Drops the item and the "&" after it. The last item has no "&", and the limit keeps
        // remove_prefix from running past the end.
        query.remove_prefix(std::min(query.size(), item.size() + 1));
        std::size_t eq = item.find('=');
        // Without "=", eq is npos and the whole item is the name, so "debug" is found with an
        // empty value. The first item of that name wins, and its value is returned as written,
        // without percent-decoding.
        if (item.substr(0, eq) == name) return eq == std::string_view::npos ? std::string_view() : item.substr(eq + 1);
    }
    return std::nullopt;
}

// An empty {} for dates leaves the optional unset, which sends seasonWindow to from and to;
// entries with listed windows leave those two empty.
SeasonDef builtIn(std::string id, std::string name, std::string kind, std::string from, std::string to,
                  std::optional<std::vector<DateWindow>> dates, std::string motif, std::string particles,
                  std::string tagline, Palette palette) {
    return {std::move(id),     std::move(name),  std::move(kind),      std::move(from),    std::move(to),
            std::move(dates),  std::move(motif), std::move(particles), std::move(tagline), std::move(palette)};
}

}  // namespace

// Built on the first call and kept until the program ends, so the reference stays valid. Order
// matters: of two events on the same day, currentSeasonOn takes the one listed first.
const SeasonsFile& builtInSeasons() {
    using W = std::vector<DateWindow>;
    // The date in the second field decides between this table and a stored file. A stored file of
    // the same date wins in seasonsInForce, so an edit to the table needs a later date to take
    // effect over it.
    static const SeasonsFile file{
        1,
        "2026-11-28",
        {
            builtIn("winter", "Winter", "base", "12-01", "02-28", {}, "snowflake", "snow", "Snow is falling on quolma",
                    {"#5b8fd6", "#1c2f5c", "#e8f4ff", "#9fd8ff", "#ffffff"}),
            builtIn("spring", "Spring", "base", "03-01", "05-31", {}, "blossom", "petals", "Blossoms everywhere",
                    {"#f28cb3", "#5a2a48", "#fff0f6", "#8fd694", "#ffe3ef"}),
            builtIn("summer", "Summer", "base", "06-01", "08-31", {}, "sun", "sunbeams", "Sunny days are here",
                    {"#ffbf3c", "#7a3a12", "#fff6dc", "#2ec4c4", "#fff1a8"}),
            builtIn("autumn", "Autumn", "base", "09-01", "11-30", {}, "leaf", "leaves", "Golden leaves are falling",
                    {"#e07a2e", "#4a2210", "#fff0e0", "#c4402a", "#ffd08a"}),
            builtIn("newyear", "New Year", "event", "12-30", "01-06", {}, "firework", "confetti", "Happy New Year!",
                    {"#6a5cff", "#120f3a", "#f1efff", "#ffd166", "#ff7ad9"}),
            builtIn("halloween", "Halloween", "event", "10-20", "11-02", {}, "pumpkin", "bats",
                    "Spooky season is here", {"#ff7a1a", "#1c0f2e", "#ffe9d6", "#8a3cff", "#ffb347"}),
            builtIn("ramadan", "Ramadan", "event", "", "",
                    W{{"2027-02-08", "2027-03-08"}, {"2028-01-28", "2028-02-25"}}, "crescent", "stars",
                    "Ramadan Mubarak", {"#2f6f8f", "#0b1a33", "#eaf6ff", "#f3c86b", "#ffe8a3"}),
            builtIn("eid", "Eid al-Fitr", "event", "", "",
                    W{{"2027-03-09", "2027-03-14"}, {"2028-02-26", "2028-03-02"}}, "lantern", "lanterns",
                    "Eid Mubarak!", {"#1f9e6e", "#0b2a20", "#eafff5", "#f3c86b", "#fff1b8"}),
            builtIn("eidadha", "Eid al-Adha", "event", "", "",
                    W{{"2027-05-15", "2027-05-19"}, {"2028-05-04", "2028-05-08"}}, "star", "lanterns",
                    "Eid Mubarak!", {"#2a8f7a", "#0a2622", "#e9fffa", "#e8b84a", "#fff0c2"}),
        },
    };
    return file;
}

// The day is the one on the local calendar at that instant, so the same instant can give different
// keys in different time zones.
std::string dayKey(LocalTime& time, double epochMs) {
    const LocalFields f = time.fields(epochMs);
    return formatDayKey({f.year, f.month, f.day});
}

std::optional<double> parseDayKey(LocalTime& time, std::string_view key) {
    auto f = dayKeyFields(key);
    if (!f) return std::nullopt;
    return time.instant(f->year, f->month, f->day, 0);
}

// A negative n goes back. 2026-12-31 plus 1 gives 2027-01-01, and a key that cannot be read comes
// back unchanged.
std::string addDays(std::string_view key, int n) {
    auto day = dayNumber(key);
    return day ? formatDayKey(civilFromDays(*day + n)) : std::string(key);
}

// Both ends count: a day to itself is 1, and 2026-12-30 to 2027-01-06 is 8. An end before the
// start gives zero or less, and 0 also stands for a key that cannot be read.
int inclusiveDays(std::string_view a, std::string_view b) {
    auto da = dayNumber(a), db = dayNumber(b);
    if (!da || !db) return 0;
    return static_cast<int>(*db - *da + 1);
}

std::optional<DateWindow> seasonWindow(const SeasonDef& def, std::string_view day) {
    // Listed windows take over completely: from and to are not consulted when the list has no
    // match. Where windows overlap, the first in the list wins.
    if (def.dates) {
        for (const DateWindow& window : *def.dates)
            if (window.start <= day && day <= window.end) return window;
        return std::nullopt;
    }
    // The length check must come before substr(5) below, which throws when the text is shorter
    // than that.
    if (!isMonthDay(def.from) || !isMonthDay(def.to) || day.size() != 10) return std::nullopt;
    const int year = digitsAt(day, 0, 4).value_or(0);
    const std::string_view md = day.substr(5);
    const auto window = [&](int startYear, int endYear) {
        return DateWindow{yearOf(startYear) + '-' + def.from, yearOf(endYear) + '-' + def.to};
    };
    if (def.from <= def.to) {
        if (def.from <= md && md <= def.to) return window(year, year);
        return std::nullopt;
    }
    // Here from is later in the year than to, so the window crosses New Year. For 12-30 to 01-06,
    // both 2026-12-31 and 2027-01-03 give 2026-12-30 to 2027-01-06: the first through this line,
    // the second through the next.
    if (md >= def.from) return window(year, year + 1);
    if (md <= def.to) return window(year - 1, year);
    return std::nullopt;
}

std::optional<CurrentSeason> currentSeasonOn(const SeasonsFile& file, std::string_view day) {
    // All events are tried before any base season, so on 2026-10-25 the built-in Halloween wins
    // over autumn. Within a kind the file's order decides.
    for (std::string_view kind : {"event", "base"}) {
        for (const SeasonDef& def : file.seasons) {
            if (def.kind != kind) continue;
            auto window = seasonWindow(def, day);
            if (!window) continue;
            CurrentSeason season;
            static_cast<SeasonDef&>(season) = def;
            // The year is that of the window's start, so a season crossing New Year keeps one key
            // throughout: winter in January 2027 is still "winter-2026".
            season.key = def.id + '-' + window->start.substr(0, 4);
            season.days = inclusiveDays(window->start, window->end);
            // Today is counted, so the last day gives 1. On 2026-10-25 the built-in Halloween,
            // ending 11-02, has 9 of its 14 days left.
            season.daysLeft = std::max(1, inclusiveDays(day, window->end));
            // The window's texts are moved out only now, because the key and both day counts above
            // still read them.
            season.start = std::move(window->start);
            season.end = std::move(window->end);
            return season;
        }
    }
    return std::nullopt;
}

std::optional<CurrentSeason> currentSeason(const SeasonsFile& file, LocalTime& time, double epochMs) {
    return currentSeasonOn(file, dayKey(time, epochMs));
}

// Starts at tomorrow and looks at most 120 days ahead, so an event that begins on the given day is
// not reported. From 2026-12-01 the built-in New Year is found at n = 29. Events starting on the
// same day go by file order.
std::optional<NextEvent> nextEventAfter(const SeasonsFile& file, std::string_view day) {
    // Calendar days, not 24-hour steps: on a night when the clocks change, steps of 24 hours
    // land twice on one date or skip one.
    for (int n = 1; n <= 120; ++n) {
        const std::string later = addDays(day, n);
        for (const SeasonDef& def : file.seasons) {
            if (def.kind != "event") continue;
            auto window = seasonWindow(def, later);
            // seasonWindow also answers for days in the middle of an event; comparing the start
            // keeps only its first day, so an event already running is passed over.
            if (window && window->start == later) return NextEvent{def, n};
        }
    }
    return std::nullopt;
}

std::optional<NextEvent> nextEvent(const SeasonsFile& file, LocalTime& time, double epochMs) {
    return nextEventAfter(file, dayKey(time, epochMs));
}

// One bad entry refuses the whole file, so no season is dropped unnoticed. An empty list of
// seasons passes.
bool isValidSeasonsFile(const json& document) {
    if (!document.is_object()) return false;
    auto v = document.find("v");
    if (v == document.end() || jsonReal(*v) != 1.0) return false;
    auto seasons = document.find("seasons");
    if (seasons == document.end() || !seasons->is_array()) return false;
    for (const json& entry : *seasons) {
        if (!entry.is_object()) return false;
        auto id = entry.find("id");
        auto name = entry.find("name");
        auto palette = entry.find("palette");
        if (id == entry.end() || !matchesId(*id)) return false;
        if (name == entry.end() || !name->is_string()) return false;
        if (palette == entry.end() || !palette->is_object()) return false;
        auto base = palette->find("base");
        if (base == palette->end() || !matchesColour(*base)) return false;
    }
    return true;
}

std::optional<SeasonsFile> readSeasonsFile(const json& document) {
    // The check has to come first: indexing a const document with a key it lacks is undefined, and
    // readSeasonDef expects objects.
    if (!isValidSeasonsFile(document)) return std::nullopt;
    SeasonsFile file;
    // A missing date reads as empty, which sorts before every real date, so such a file cannot
    // replace one that has a date.
    file.updated = textMember(document, "updated");
    for (const json& entry : document["seasons"]) file.seasons.push_back(readSeasonDef(entry));
    return file;
}

// A discarded document is text that did not parse; it ends as no value, just like valid JSON that
// is not a seasons file.
std::optional<SeasonsFile> parseSeasonsFile(std::string_view text) {
    json document = readJson(text);
    if (document.is_discarded()) return std::nullopt;
    return readSeasonsFile(document);
}

// Writes the shape that readSeasonsFile reads. Either dates or from and to are written, never
// both, following the same choice as seasonWindow. The ordered json type keeps the members in the
// order they are added.
std::string seasonsFileText(const SeasonsFile& file) {
    json seasons = json::array();
    for (const SeasonDef& def : file.seasons) {
        json entry{{"id", def.id}, {"name", def.name}, {"kind", def.kind}};
        if (def.dates) {
            json windows = json::array();
            // Each window becomes an array of two texts, the pair that readSeasonDef looks for.
            for (const DateWindow& window : *def.dates) windows.push_back({window.start, window.end});
            entry["dates"] = std::move(windows);
        } else {
            entry["from"] = def.from;
            entry["to"] = def.to;
        }
        entry["motif"] = def.motif;
        entry["particles"] = def.particles;
        entry["tagline"] = def.tagline;
        const Palette& p = def.palette;
        entry["palette"] = {{"base", p.base}, {"deep", p.deep}, {"light", p.light}, {"accent", p.accent}, {"glow", p.glow}};
        seasons.push_back(std::move(entry));
    }
    return json{{"v", file.v}, {"updated", file.updated}, {"seasons", std::move(seasons)}}.dump();
}

// Returns a copy the caller owns. A failed read, a stored text that does not pass and a file older
// than the built-in one all end in the built-in seasons.
SeasonsFile seasonsInForce(Store& store) {
    const SeasonsFile& builtInFile = builtInSeasons();
    StoreRead read = store.get(seasonsKey);
    if (read.status != StoreStatus::ok) return builtInFile;
    auto stored = parseSeasonsFile(read.text);
    // Dates compare as texts, and an equal one keeps the stored file: against a built-in
    // 2026-11-28, a stored 2026-11-01 loses and a stored 2026-11-28 stays.
    if (!stored || stored->updated < builtInFile.updated) return builtInFile;
    return std::move(*stored);
}

// Returns true only when inForce has been replaced; on every false it is left as it was.
bool adoptSeasons(Store& store, SeasonsFile& inForce, std::string_view body) {
    json document = readJson(body);
    if (document.is_discarded()) return false;
    auto fetched = readSeasonsFile(document);
    // The date must be strictly later, so fetching the same file again neither writes to the store
    // nor reports a change.
    if (!fetched || fetched->updated <= inForce.updated) return false;
    // The document itself is stored, not the seasons read from it, so members that readSeasonDef
    // ignores are kept too.
    if (!store.set(seasonsKey, document.dump())) return false;  // kept only once it is stored
    inForce = std::move(*fetched);
    return true;
}

// Gives the season's first day. The year matters only for a season set by from: the built-in
// Halloween in 2026 gives 2026-10-20, while Ramadan gives its first listed start, 2027-02-08,
// whatever the year. An empty list of dates falls through to from.
std::optional<std::string> debugSeasonDay(const SeasonsFile& file, std::string_view id, int year) {
    for (const SeasonDef& def : file.seasons) {
        if (def.id != id) continue;
        if (def.dates && !def.dates->empty()) return def.dates->front().start;
        if (isMonthDay(def.from)) return yearOf(year) + '-' + def.from;
        return std::nullopt;  // no day to show it on
    }
    return std::nullopt;
}

// Noon leaves about half a day on either side, so a clock change of an hour cannot push the
// instant onto a neighbouring date.
std::optional<double> noonOf(LocalTime& time, std::string_view key) {
    auto f = dayKeyFields(key);
    if (!f) return std::nullopt;
    return time.instant(f->year, f->month, f->day, 12);
}

// With "?season=halloween" and a local year of 2026, the built-in file gives local noon on
// 2026-10-20. Without the parameter, or with an id the file does not have, there is no value.
std::optional<double> debugNow(const SeasonsFile& file, std::string_view query, LocalTime& time, double nowMs) {
    auto id = queryValue(query, "season");
    if (!id) return std::nullopt;
    auto day = debugSeasonDay(file, *id, time.fields(nowMs).year);
    return day ? noonOf(time, *day) : std::nullopt;
}

}  // namespace zl
