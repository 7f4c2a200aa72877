// The seasons calendar: the seasons document (base seasons and the holiday events over them), the
// one built into the game, local date keys, today's season, the next event, validation, which
// document is in force at start, when a fetched one replaces it, and the debug date.
// Pure: dates come in as instants and go through the local-time port; storage through the Store
// port. Fetching the document and recomputing what depends on the season belong to the layer.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "meta/palette.h"
#include "platform/local_time.h"
#include "platform/store.h"

namespace zl {

inline constexpr std::string_view seasonsKey = "quolma.seasons";  // the last adopted document's text

// One explicit window of an entry, both days included (YYYY-MM-DD).
struct DateWindow {
    std::string start, end;
    bool operator==(const DateWindow&) const = default;
};

// A season or event as the document describes it. Members the document leaves out, or writes
// with another type than a text, read as the empty text: an entry without `from`/`to` has no
// yearly window, one without `kind` is never chosen.
struct SeasonDef {
    std::string id;    // 2 to 24 of a-z, 0-9, "-": prefixes its progress key and its looks
    std::string name;  // "New Year"
    std::string kind;  // "base" or "event"; anything else is never current
    std::string from, to;  // MM-DD, the yearly window; from > to runs over the new year
    std::optional<std::vector<DateWindow>> dates;  // when the document has a list here, the only windows
    std::string motif, particles, tagline;
    Palette palette;  // colours as written (#rrggbb in either case); a colour not given is empty
    bool operator==(const SeasonDef&) const = default;
};

struct SeasonsFile {
    int v = 1;
    std::string updated;  // YYYY-MM-DD; a newer text replaces an older document
    std::vector<SeasonDef> seasons;  // document order decides ties
    bool operator==(const SeasonsFile&) const = default;
};

// Today's season: the chosen entry with the window it runs in.
struct CurrentSeason : SeasonDef {
    std::string key;         // id "-" the window start's year: "winter-2026" names its progress record
    std::string start, end;  // the window, both days included
    int days = 0;            // the window's length, both ends counted
    int daysLeft = 0;        // from today to end, both counted, at least 1
};

struct NextEvent {
    SeasonDef season;
    int inDays = 0;  // 1..120
};

// The document compiled into the game: nine entries, updated 2026-11-28.
const SeasonsFile& builtInSeasons();

// Local calendar dates. dayKey: the local date of an instant (YYYY-MM-DD). parseDayKey: local
// midnight of a date key, none for a text that is no date. addDays: the date n calendar days later.
std::string dayKey(LocalTime& time, double epochMs);
std::optional<double> parseDayKey(LocalTime& time, std::string_view key);
std::string addDays(std::string_view key, int n);  // key must be a date key
// Days from a to b with both counted (the same day gives 1). Counted on the calendar, so a night
// with a clock change in between is a day like any other.
int inclusiveDays(std::string_view a, std::string_view b);

// The window of def that contains the date key day, if any.
std::optional<DateWindow> seasonWindow(const SeasonDef& def, std::string_view day);
// The first event running on the instant's local date, else the first base season; none without.
std::optional<CurrentSeason> currentSeason(const SeasonsFile& file, LocalTime& time, double epochMs);
std::optional<CurrentSeason> currentSeasonOn(const SeasonsFile& file, std::string_view day);
// The first event whose window starts on one of the next 120 local calendar days.
std::optional<NextEvent> nextEvent(const SeasonsFile& file, LocalTime& time, double epochMs);
std::optional<NextEvent> nextEventAfter(const SeasonsFile& file, std::string_view day);

// Validity: v is the number 1, seasons is a list, and every entry has an id matching
// ^[a-z0-9-]{2,24}$, a text name, and a palette whose base is #rrggbb. Nothing else is checked.
bool isValidSeasonsFile(const nlohmann::ordered_json& document);
// The record of a valid document; none for an invalid one.
std::optional<SeasonsFile> readSeasonsFile(const nlohmann::ordered_json& document);
std::optional<SeasonsFile> parseSeasonsFile(std::string_view text);
// The document's JSON text, as the game server serves it; it reads back as the same record.
std::string seasonsFileText(const SeasonsFile& file);

// The document in force at start: the stored copy when it is valid and not older than the
// built-in document, else the built-in one. Any failure of the store gives the built-in one.
SeasonsFile seasonsInForce(Store& store);
// A document fetched from the game server replaces the one in force when it is valid and strictly
// newer, and only once its text is stored. True: adopted (inForce is replaced; the caller
// refreshes the season). False: nothing changed.
bool adoptSeasons(Store& store, SeasonsFile& inForce, std::string_view body);

// The debug date. debugSeasonDay: the day an entry's season is shown on: the start of its first
// dates pair, else year-from; none for an id no entry has. noonOf: 12:00 local time of a date key.
// debugNow: both together for the page's query ("debug&season=halloween"), the current year taken
// from the instant now; none when the query names no entry.
std::optional<std::string> debugSeasonDay(const SeasonsFile& file, std::string_view id, int year);
std::optional<double> noonOf(LocalTime& time, std::string_view key);
std::optional<double> debugNow(const SeasonsFile& file, std::string_view query, LocalTime& time, double nowMs);

}  // namespace zl
