// The seasons calendar: today's season and the next event on the built-in document, in several
// time zones (one at least with daylight saving), the local date of an instant, the nights the
// clocks change, validation, the document in force, adopting a fetched one, and the debug date.
#include "meta/seasons.h"

#include <gtest/gtest.h>

#include "platform/system_local_time.h"
#include "tests/support/hostile_json.h"
#include "tests/support/memory_store.h"
#include "tests/support/scoped_tz.h"

namespace zl {
namespace {

using json = nlohmann::ordered_json;

// Zones with and without daylight saving, north and south, and with clock changes at midnight.
constexpr const char* zones[] = {"UTC", "Europe/Berlin", "Pacific/Auckland", "America/Santiago"};

// One local day and what currentSeason and nextEvent must answer for it. The dates are inclusive
// at both ends and daysLeft counts today: from 2026-12-29 to 2027-02-28 that is 3 + 31 + 28 = 62.
struct SeasonCase {
    const char* day;
    const char* id;  // "" when no season runs
    // The id and the year the window starts in, not the year of the day asked about: 2027-01-06
    // still belongs to newyear-2026. The key thus stays the same for a whole run across New Year.
    const char* key;
    const char* start;
    const char* end;
    int days;
    int daysLeft;
    const char* next;  // "" when no event starts within 120 days
    int inDays;
};

// The rows sit on the edges of windows. On 2026-12-30 an event takes over from winter, and on
// 2027-01-07 winter returns with its old key, start and length. On 2027-02-28 the last day of
// winter loses to a running event. After 2027-05-31 the next event is halloween on 10-20, which is
// 142 days away and so beyond the 120-day limit.
const SeasonCase builtInCases[] = {
    {"2026-12-01", "winter", "winter-2026", "2026-12-01", "2027-02-28", 90, 90, "newyear", 29},
    {"2026-12-29", "winter", "winter-2026", "2026-12-01", "2027-02-28", 90, 62, "newyear", 1},
    {"2026-12-30", "newyear", "newyear-2026", "2026-12-30", "2027-01-06", 8, 8, "ramadan", 40},
    {"2027-01-06", "newyear", "newyear-2026", "2026-12-30", "2027-01-06", 8, 1, "ramadan", 33},
    {"2027-01-07", "winter", "winter-2026", "2026-12-01", "2027-02-28", 90, 53, "ramadan", 32},
    {"2027-02-28", "ramadan", "ramadan-2027", "2027-02-08", "2027-03-08", 29, 9, "eid", 9},
    {"2027-03-09", "eid", "eid-2027", "2027-03-09", "2027-03-14", 6, 6, "eidadha", 67},
    {"2027-10-20", "halloween", "halloween-2027", "2027-10-20", "2027-11-02", 14, 14, "newyear", 71},
    {"2027-11-03", "autumn", "autumn-2027", "2027-09-01", "2027-11-30", 91, 28, "newyear", 57},
    {"2027-05-31", "spring", "spring-2027", "2027-03-01", "2027-05-31", 92, 1, "", 0},
};

// Runs every row in every zone at three instants of the local day. The expected values don't
// mention the zone, because season, key and counts must depend on the local date alone.
TEST(SeasonsCalendar, BuiltInDocumentInEveryZone) {
    SystemLocalTime time;
    const SeasonsFile& file = builtInSeasons();
    for (const char* zone : zones) {
        test::ScopedTz tz(zone);
        for (const SeasonCase& c : builtInCases) {
            SCOPED_TRACE(std::string(zone) + " " + c.day);
            // The first minute, noon and the last minute of the local day all give that day's season.
            const double instants[] = {*parseDayKey(time, c.day), *noonOf(time, c.day),
                                       *parseDayKey(time, addDays(c.day, 1)) - 60'000};
            // The last instant is taken back from the next local midnight instead of forward from
            // this one, since a local day with a clock change doesn't last 24 hours.
            for (double at : instants) {
                // Checked first and fatally: if the instant falls on another date, the season
                // checks below would fail for that reason and say nothing about the calendar.
                ASSERT_EQ(dayKey(time, at), c.day) << at;
                auto season = currentSeason(file, time, at);
                ASSERT_TRUE(season);
                EXPECT_EQ(season->id, c.id);
                EXPECT_EQ(season->key, c.key);
                EXPECT_EQ(season->start, c.start);
                EXPECT_EQ(season->end, c.end);
                EXPECT_EQ(season->days, c.days);
                EXPECT_EQ(season->daysLeft, c.daysLeft);
                auto next = nextEvent(file, time, at);
                // An empty text starts with its terminating zero, so this is false exactly for the
                // rows that expect no event.
                if (*c.next) {
                    ASSERT_TRUE(next);
                    EXPECT_EQ(next->season.id, c.next);
                    EXPECT_EQ(next->inDays, c.inDays);
                } else {
                    EXPECT_FALSE(next);
                }
            }
        }
    }
}

TEST(SeasonsCalendar, LeapDayOutsideEveryEventHasNoSeason) {
    // Winter ends on 02-28 every year; 2032-02-29 is in no event window of the built-in document.
    EXPECT_FALSE(currentSeasonOn(builtInSeasons(), "2032-02-29"));
    // The days on both sides have a season, so the gap is the leap day alone. A window end written
    // as 02-28 isn't stretched to the end of February.
    EXPECT_EQ(currentSeasonOn(builtInSeasons(), "2032-02-28")->id, "winter");
    EXPECT_EQ(currentSeasonOn(builtInSeasons(), "2032-03-01")->id, "spring");
}

TEST(SeasonsCalendar, TheLocalDateDecidesNotTheUtcDate) {
    SystemLocalTime time;
    const double utcMidnight = 1'796'083'200'000;  // 2026-12-01 00:00 UTC
    // Winter starts on 12-01, so a date that is off by one day also gives the wrong season. The
    // offsets are those of December: Berlin is one hour ahead of UTC, Auckland 13 hours ahead and
    // Santiago 3 hours behind, which makes 02:00 UTC there 23:00 of the evening before.
    struct Case {
        const char* zone;
        double at;
        const char* day;
        const char* season;
    } cases[] = {
        {"UTC", utcMidnight - 1, "2026-11-30", "autumn"},
        {"UTC", utcMidnight, "2026-12-01", "winter"},
        {"Europe/Berlin", utcMidnight - 3'600'000, "2026-12-01", "winter"},        // 00:00 in Berlin
        {"Europe/Berlin", utcMidnight - 3'600'000 - 1, "2026-11-30", "autumn"},    // 23:59:59.999
        {"America/Santiago", utcMidnight + 2 * 3'600'000, "2026-11-30", "autumn"}, // 23:00 the day before
        {"Pacific/Auckland", utcMidnight - 13 * 3'600'000, "2026-12-01", "winter"},
    };
    for (const Case& c : cases) {
        // The zone changes while the same SystemLocalTime stays in use, so that object has to
        // follow the zone in force at the time of each call.
        test::ScopedTz tz(c.zone);
        EXPECT_EQ(dayKey(time, c.at), c.day) << c.zone;
        EXPECT_EQ(currentSeason(builtInSeasons(), time, c.at)->id, c.season) << c.zone;
    }
}

TEST(SeasonsCalendar, EveryLocalMidnightReadsBackAsItsOwnDay) {
    // Across the clock changes of a zone that changes at 02:00 and one that changes at midnight
    // (where 00:00 does not exist on the day summer time starts).
    SystemLocalTime time;
    for (const char* zone : {"Europe/Berlin", "America/Santiago"}) {
        test::ScopedTz tz(zone);
        std::string day = "2027-01-01";
        // The date moves on by addDays, never by adding milliseconds, so the loop itself can't
        // drift over a clock change. 730 steps end at 2028-12-30, which takes in the leap day and
        // both clock changes of each year.
        for (int i = 0; i < 730; ++i, day = addDays(day, 1)) {
            auto midnight = parseDayKey(time, day);
            ASSERT_TRUE(midnight);
            // Where 00:00 is skipped, parseDayKey must still give an instant inside the day. One
            // that slipped to 23:00 of the evening before would read back as the previous date.
            ASSERT_EQ(dayKey(time, *midnight), day) << zone;
            ASSERT_EQ(dayKey(time, *noonOf(time, day)), day) << zone;
        }
    }
}

// inclusiveDays and addDays take date texts and no clock, so they must count calendar dates. From
// 2027-03-27 to 03-29 only 47 hours pass in Berlin; dividing by 24 and rounding down would lose a
// day.
TEST(SeasonsCalendar, DayCountsFollowTheCalendar) {
    // Both ends count, so a day measured against itself gives 1. In 2028 the span from 02-28 to
    // 03-01 is 3 because of the leap day, while 2027-02-29 is read as 03-01 and gives 1.
    struct Case {
        const char* a;
        const char* b;
        int days;
    } cases[] = {
        {"2027-03-27", "2027-03-27", 1}, {"2027-03-27", "2027-03-29", 3},  // over the spring change
        {"2027-10-30", "2027-11-01", 3}, {"2026-12-01", "2027-02-28", 90},
        {"2028-02-28", "2028-03-01", 3}, {"2027-02-29", "2027-03-01", 1},  // a document's 02-29 rolls over
    };
    for (const Case& c : cases) EXPECT_EQ(inclusiveDays(c.a, c.b), c.days) << c.a << " " << c.b;
    EXPECT_EQ(addDays("2027-12-31", 1), "2028-01-01");
    EXPECT_EQ(addDays("2028-02-28", 1), "2028-02-29");
    // A negative step must find the leap day too, not just a forward one.
    EXPECT_EQ(addDays("2028-03-01", -1), "2028-02-29");
}

// Builds a calendar entry for the tests below; the palette keeps its defaults. Leaving dates out
// means the yearly window from "from" to "to" applies, while passing an empty list means the entry
// has explicit dates and never runs.
SeasonDef entry(std::string id, std::string kind, std::string from, std::string to,
                std::optional<std::vector<DateWindow>> dates = std::nullopt) {
    SeasonDef def;
    def.id = std::move(id);
    // Copied from def.id because the parameter has been moved from on the line before.
    def.name = def.id;
    def.kind = std::move(kind);
    def.from = std::move(from);
    def.to = std::move(to);
    def.dates = std::move(dates);
    return def;
}

// seasonWindow on single entries, without kinds or document order playing a part. It must return
// the window that holds the day, or nothing.
TEST(SeasonsCalendar, Windows) {
    // When "from" is later in the year than "to", the window runs over New Year: for 12-30 to
    // 01-06, both 2027-12-31 and 2028-01-06 belong to the window that starts on 2027-12-30. An
    // empty or unpadded month and day such as "3-1" gives no window. Where two explicit windows
    // overlap, as for entry g on 2027-01-20, the first in the list is returned.
    struct Case {
        SeasonDef def;
        const char* day;
        const char* start;  // "" when there is no window
        const char* end;
    } cases[] = {
        {entry("a", "base", "03-01", "05-31"), "2027-03-01", "2027-03-01", "2027-05-31"},
        {entry("a", "base", "03-01", "05-31"), "2027-06-01", "", ""},
        {entry("b", "base", "12-30", "01-06"), "2027-12-31", "2027-12-30", "2028-01-06"},
        {entry("b", "base", "12-30", "01-06"), "2028-01-06", "2027-12-30", "2028-01-06"},
        {entry("b", "base", "12-30", "01-06"), "2028-01-07", "", ""},
        {entry("c", "base", "", "05-31"), "2027-04-01", "", ""},
        {entry("d", "base", "3-1", "5-31"), "2027-04-01", "", ""},
        // Explicit dates replace the yearly window, even when they hold no window for the day.
        {entry("e", "event", "01-01", "12-31", std::vector<DateWindow>{{"2027-02-08", "2027-03-08"}}), "2027-03-08",
         "2027-02-08", "2027-03-08"},
        {entry("e", "event", "01-01", "12-31", std::vector<DateWindow>{{"2027-02-08", "2027-03-08"}}), "2027-03-09",
         "", ""},
        {entry("f", "event", "01-01", "12-31", std::vector<DateWindow>{}), "2027-03-09", "", ""},
        {entry("g", "event", "", "",
               std::vector<DateWindow>{{"2027-01-01", "2027-01-31"}, {"2027-01-10", "2027-02-10"}}),
         "2027-01-20", "2027-01-01", "2027-01-31"},
    };
    for (const Case& c : cases) {
        auto window = seasonWindow(c.def, c.day);
        SCOPED_TRACE(c.def.id + " " + c.day);
        // No start expected means no window at all, so the rest of the loop body, which reads the
        // window, has to be skipped.
        if (!*c.start) {
            EXPECT_FALSE(window);
            continue;
        }
        ASSERT_TRUE(window);
        EXPECT_EQ(window->start, c.start);
        EXPECT_EQ(window->end, c.end);
    }
}

// A running event beats a base season wherever it stands in the list; between entries of the same
// kind the earlier one wins.
TEST(SeasonsCalendar, EventsWinAndTheDocumentOrderBreaksTies) {
    SeasonsFile file;
    // The entry of unknown kind comes first and covers the whole year, so it would win each lookup
    // below if the kind were not checked. Both base entries cover the whole year as well, and the
    // two events overlap from 06-05 to 06-10.
    file.seasons = {entry("odd", "holiday", "01-01", "12-31"), entry("base1", "base", "01-01", "12-31"),
                    entry("base2", "base", "01-01", "12-31"), entry("ev1", "event", "06-01", "06-10"),
                    entry("ev2", "event", "06-05", "06-20")};
    EXPECT_EQ(currentSeasonOn(file, "2027-05-01")->id, "base1");
    // Both events run on 06-07 and ev1 is listed first. By 06-15 ev1 has ended, so ev2 takes over.
    EXPECT_EQ(currentSeasonOn(file, "2027-06-07")->id, "ev1");
    EXPECT_EQ(currentSeasonOn(file, "2027-06-15")->id, "ev2");
    // An event that runs today is not the next one; an unknown kind never is.
    EXPECT_EQ(nextEventAfter(file, "2027-06-02")->season.id, "ev2");
    // From 06-02 to 06-05 is 3: the distance to the next event leaves out today, unlike daysLeft,
    // which counts it.
    EXPECT_EQ(nextEventAfter(file, "2027-06-02")->inDays, 3);
    SeasonsFile none;
    EXPECT_FALSE(currentSeasonOn(none, "2027-06-02"));
}

TEST(SeasonsCalendar, NextEventCountsCalendarDaysOverClockChanges) {
    // In Berlin the night to 2027-10-31 is 25 hours long and the day 2028-03-26 is 23 hours long.
    // 24-hour steps from these instants land on the same date again, or jump over the short day.
    SystemLocalTime time;
    test::ScopedTz tz("Europe/Berlin");
    SeasonsFile file;
    // "fall" and "spring" start on the very days with a clock change. "later" is there to be found
    // once "fall" is passed over as already running.
    file.seasons = {entry("fall", "event", "10-31", "11-05"), entry("later", "event", "11-10", "11-12"),
                    entry("spring", "event", "03-26", "03-30")};

    // 24 hours after this instant it is 23:30 on the same 10-31, so a search in steps of 24 hours
    // would meet "fall" again.
    const double autumnNight = time.instant(2027, 10, 31, 0) + 30 * 60'000;  // 00:30, the clocks go back at 03:00
    EXPECT_EQ(currentSeason(file, time, autumnNight)->id, "fall");
    auto afterAutumn = nextEvent(file, time, autumnNight);  // not "fall in 1 day": it runs today
    ASSERT_TRUE(afterAutumn);
    EXPECT_EQ(afterAutumn->season.id, "later");
    // Counted in dates from 10-31 to 11-10, whatever the hour and the extra hour of that night.
    EXPECT_EQ(afterAutumn->inDays, 10);

    // 24 hours after this instant it is already 00:30 on 03-27, so such steps would never touch
    // 03-26, the day "spring" starts.
    const double springEve = time.instant(2028, 3, 25, 23) + 30 * 60'000;  // 23:30, the clocks go forward at 02:00
    auto afterSpring = nextEvent(file, time, springEve);
    ASSERT_TRUE(afterSpring);
    EXPECT_EQ(afterSpring->season.id, "spring");
    EXPECT_EQ(afterSpring->inDays, 1);
}

// Writes the built-in document as JSON by hand instead of through seasonsFileText, so the reading
// tests don't lean on the writer. Of the palette only base and deep are written, and no tagline,
// so what is read back need not equal builtInSeasons() as a whole.
json builtInJson() {
    json seasons = json::array();
    for (const SeasonDef& def : builtInSeasons().seasons) {
        json entry = {{"id", def.id},
                      {"name", def.name},
                      {"kind", def.kind},
                      {"palette", {{"base", def.palette.base}, {"deep", def.palette.deep}}}};
        // An entry carries either its explicit dates or its yearly window. Tests that spoil "from"
        // therefore have to pick an entry without dates, and tests that spoil "dates" one that has
        // them.
        if (def.dates) {
            json dates = json::array();
            for (const DateWindow& w : *def.dates) dates.push_back(json::array({w.start, w.end}));
            entry["dates"] = dates;
        } else {
            entry["from"] = def.from;
            entry["to"] = def.to;
        }
        seasons.push_back(entry);
    }
    return {{"v", 1}, {"updated", builtInSeasons().updated}, {"seasons", seasons}};
}

// Puts each document through isValidSeasonsFile and readSeasonsFile, which must agree: what the
// first refuses, the second may not return, not even in part.
TEST(SeasonsDocument, Validation) {
    // Each case gets a fresh copy of the built-in document with one change, so a refusal can be
    // put down to that change.
    const auto with = [](auto change) {
        json doc = builtInJson();
        change(doc);
        return doc;
    };
    // The version is compared as a number, so 1.0 passes and the text "1" doesn't. Ids of 1 and of
    // 25 letters are both out of range. "5b8fd6a" has the seven characters of a full colour, so
    // its length can't be what gives it away. One bad entry spoils the whole document.
    struct Case {
        const char* what;
        json doc;
        bool valid;
    } cases[] = {
        {"the built-in document", builtInJson(), true},
        {"v 1.0", with([](json& d) { d["v"] = 1.0; }), true},
        {"no seasons at all", with([](json& d) { d["seasons"] = json::array(); }), true},
        {"an upper-case base colour", with([](json& d) { d["seasons"][0]["palette"]["base"] = "#5B8FD6"; }), true},
        {"v 2", with([](json& d) { d["v"] = 2; }), false},
        {"v as a text", with([](json& d) { d["v"] = "1"; }), false},
        {"no v", with([](json& d) { d.erase("v"); }), false},
        {"seasons a map", with([](json& d) { d["seasons"] = json::object(); }), false},
        {"an id with a capital", with([](json& d) { d["seasons"][0]["id"] = "Winter"; }), false},
        {"an id of one letter", with([](json& d) { d["seasons"][0]["id"] = "w"; }), false},
        {"an id of 25 letters", with([](json& d) { d["seasons"][0]["id"] = std::string(25, 'w'); }), false},
        {"an id as a number", with([](json& d) { d["seasons"][0]["id"] = 12; }), false},
        {"a name as a number", with([](json& d) { d["seasons"][0]["name"] = 1; }), false},
        {"no palette", with([](json& d) { d["seasons"][0].erase("palette"); }), false},
        {"a short base colour", with([](json& d) { d["seasons"][0]["palette"]["base"] = "#fff"; }), false},
        {"a base colour without #", with([](json& d) { d["seasons"][0]["palette"]["base"] = "5b8fd6a"; }), false},
        {"an entry that is no map", with([](json& d) { d["seasons"].push_back(3); }), false},
        {"a list", json::array(), false},
        {"null", json(nullptr), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isValidSeasonsFile(c.doc), c.valid) << c.what;
        EXPECT_EQ(readSeasonsFile(c.doc).has_value(), c.valid) << c.what;
    }
}

TEST(SeasonsDocument, ItsTextReadsBackAsTheSameDocument) {
    SeasonsFile file = builtInSeasons();
    file.seasons[0].tagline = "Quotes \" and \\ and \u00e9 stay";
    file.seasons[1].palette.glow = "";
    // The entry must have dates already, since this reaches into the optional. The empty list has
    // to come back as an empty list: if it were read as missing, the yearly window would apply
    // again.
    file.seasons[6].dates->clear();  // an entry with dates that never run
    EXPECT_EQ(parseSeasonsFile(seasonsFileText(builtInSeasons())), builtInSeasons());
    EXPECT_EQ(parseSeasonsFile(seasonsFileText(file)), file);
}

// Members that Validation doesn't require may have any type: the document is still read, and the
// spoilt member alone counts as absent. The first entry loses its kind and its window this way.
TEST(SeasonsDocument, MembersOfOtherTypesReadAsMissing) {
    json doc = builtInJson();
    doc["updated"] = 20270101;
    doc["seasons"][0]["kind"] = 7;
    doc["seasons"][0]["from"] = nullptr;
    doc["seasons"][0]["palette"]["deep"] = 5;
    // A pair with one date and a pair with a text that is no date are dropped one by one; the good
    // pair after them stays.
    doc["seasons"][6]["dates"] = json::array({json::array({"2027-02-08"}), json::array({"2027-02-08", "soon"}),
                                              json::array({"2027-02-08", "2027-03-08"})});
    auto file = readSeasonsFile(doc);
    ASSERT_TRUE(file);
    // The unspoilt dates are read in full, so the shorter list expected below comes from the bad
    // pairs and not from a reader that loses windows.
    EXPECT_EQ(readSeasonsFile(builtInJson())->seasons[6].dates, builtInSeasons().seasons[6].dates);
    EXPECT_EQ(file->updated, "");
    EXPECT_EQ(file->seasons[0].kind, "");
    EXPECT_EQ(file->seasons[0].palette.deep, "");
    EXPECT_FALSE(seasonWindow(file->seasons[0], "2027-01-10"));
    EXPECT_EQ(file->seasons[6].dates, (std::vector<DateWindow>{{"2027-02-08", "2027-03-08"}}));
    EXPECT_FALSE(currentSeasonOn(*file, "2027-01-10"));  // winter has no kind and no window now
    EXPECT_EQ(currentSeasonOn(*file, "2027-03-08")->id, "ramadan");
}

// A valid document with the given date, which is also put into the first entry's name. The name
// then tells which document is in force.
json documentUpdated(const char* updated) {
    json doc = builtInJson();
    doc["updated"] = updated;
    doc["seasons"][0]["name"] = std::string("Winter of ") + updated;
    return doc;
}

// A stored document replaces the built-in one unless it is older, so an equal date is enough here.
// Whatever can't be read or used leaves the built-in document in force.
TEST(SeasonsDocument, InForceAtStart) {
    struct Case {
        const char* what;
        std::optional<std::string> stored;
        bool readFails;
        const char* name;  // the first entry's name in the document in force
    } cases[] = {
        {"nothing stored", std::nullopt, false, "Winter"},
        {"the same date", documentUpdated("2026-11-28").dump(), false, "Winter of 2026-11-28"},
        {"a later date", documentUpdated("2027-01-02").dump(), false, "Winter of 2027-01-02"},
        {"an earlier date", documentUpdated("2026-11-27").dump(), false, "Winter"},
        {"bad JSON", std::string("{\"v\":1,"), false, "Winter"},
        {"nested too deep", test::withDeepMember(documentUpdated("2027-01-02").dump(), 200'000), false, "Winter"},
        {"an invalid document", documentUpdated("2027-01-02").dump().replace(6, 1, "2"), false, "Winter"},
        {"an unreadable store", documentUpdated("2027-01-02").dump(), true, "Winter"},
    };
    for (const Case& c : cases) {
        test::MemoryStore store;
        if (c.stored) store.items[std::string(seasonsKey)] = *c.stored;
        // The stored text is good and newer in this case; it is the failing read alone that must
        // lead back to the built-in document.
        store.failReads = c.readFails;
        EXPECT_EQ(seasonsInForce(store).seasons[0].name, c.name) << c.what;
    }
}

// The steps share one store and one document in force, so their order matters: the refusals come
// first and must leave both untouched, and the last step relies on the adoption before it. Unlike
// at the start, an equal date isn't enough here.
TEST(SeasonsDocument, OnlyAStrictlyNewerFetchedDocumentIsAdoptedAndOnlyOnceStored) {
    test::MemoryStore store;
    SeasonsFile inForce = builtInSeasons();
    EXPECT_FALSE(adoptSeasons(store, inForce, documentUpdated("2026-11-28").dump()));
    EXPECT_FALSE(adoptSeasons(store, inForce, "not json"));
    EXPECT_FALSE(adoptSeasons(store, inForce, test::withDeepMember(documentUpdated("2027-01-02").dump(), 200'000)));
    json invalid = documentUpdated("2027-01-02");
    invalid["seasons"][0]["palette"]["base"] = "#fff";
    EXPECT_FALSE(adoptSeasons(store, inForce, invalid.dump()));
    EXPECT_TRUE(store.items.empty());
    EXPECT_EQ(inForce, builtInSeasons());

    // The document is good and newer, but it can't be stored. The one in force must stay too, or
    // this run would use a document that the next start doesn't find.
    store.failWrites = true;
    EXPECT_FALSE(adoptSeasons(store, inForce, documentUpdated("2027-01-02").dump()));
    EXPECT_EQ(inForce, builtInSeasons());

    store.failWrites = false;
    json newer = documentUpdated("2027-01-02");
    // A member this code doesn't know. It must still be in the stored text, so the fetched
    // document is stored as it came and not rewritten from the parsed fields.
    newer["future"] = {{"kept", true}};
    EXPECT_TRUE(adoptSeasons(store, inForce, newer.dump(2)));
    EXPECT_EQ(inForce.updated, "2027-01-02");
    EXPECT_EQ(json::parse(store.items[std::string(seasonsKey)]), newer);
    EXPECT_EQ(seasonsInForce(store), inForce);
    // The same date was newer than the built-in document but equals the one now in force, so it is
    // refused.
    EXPECT_FALSE(adoptSeasons(store, inForce, documentUpdated("2027-01-02").dump()));
}

TEST(SeasonsDebugDate, TheQueryFixesTheClockAtNoonOfTheSeasonsFirstDay) {
    SystemLocalTime time;
    test::ScopedTz tz("Europe/Berlin");
    // The clock stands in July 2027. The ramadan case gives 2027-02-08, which is already past, so
    // the debug date may lie before now as well as after it.
    const double now = time.instant(2027, 7, 14, 9);
    // The leading question mark is optional and the order of the parameters is free. An unknown
    // season, a missing one or a parameter whose name merely begins with "season" changes nothing.
    struct Case {
        const char* query;
        const char* day;  // "" when nothing changes
        const char* season;
    } cases[] = {
        {"?debug&season=halloween", "2027-10-20", "halloween"},
        {"debug&season=ramadan", "2027-02-08", "ramadan"},
        {"season=newyear&debug", "2027-12-30", "newyear"},
        {"?debug&season=nosuch", "", ""},
        {"?debug", "", ""},
        {"?debug&seasons=winter", "", ""},
    };
    for (const Case& c : cases) {
        auto fixed = debugNow(builtInSeasons(), c.query, time, now);
        if (!*c.day) {
            EXPECT_FALSE(fixed) << c.query;
            continue;
        }
        ASSERT_TRUE(fixed) << c.query;
        EXPECT_EQ(dayKey(time, *fixed), c.day);
        EXPECT_EQ(time.fields(*fixed).hour, 12);
        EXPECT_EQ(currentSeason(builtInSeasons(), time, *fixed)->id, c.season);
    }
    // Noon is a wall-clock hour here: 12 hours after midnight it would already be 13:00 on this
    // day.
    EXPECT_EQ(time.fields(*noonOf(time, "2028-03-26")).hour, 12);  // the short day
    EXPECT_FALSE(noonOf(time, "26.03.2028"));
}

}  // namespace
}  // namespace zl
