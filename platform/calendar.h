// Calendar arithmetic on dates of the proleptic Gregorian calendar, with no time zone in it:
// days since 1970-01-01, and date keys (YYYY-MM-DD). The race's UTC day keys and the seasonal
// layer's local day keys both count days here; which instant belongs to which date is the
// caller's business (UTC for the race, the local-time port for the seasons).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zl {

struct CivilDate {
    int year = 1970;
    int month = 1;  // 1..12
    int day = 1;    // 1..31
    bool operator==(const CivilDate&) const = default;
};

long long daysFromCivil(const CivilDate& date);  // 1970-01-01 is day 0
CivilDate civilFromDays(long long days);

// YYYY-MM-DD, month and day zero-padded.
std::string formatDayKey(const CivilDate& date);

// The fields of a text shaped YYYY-MM-DD, not checked against the calendar: whether month 13 or
// 30 February is refused or rolls over is the caller's rule.
std::optional<CivilDate> dayKeyFields(std::string_view key);
bool isDayKey(std::string_view key);  // YYYY-MM-DD with a month 01..12 and a day 01..31

// The count digits of text from `from` as a number; none when one of them is no digit.
std::optional<int> digitsAt(std::string_view text, std::size_t from, std::size_t count);

// The UTC date (YYYY-MM-DD) of a moment given in milliseconds since the Unix epoch.
std::string utcDayKey(double msSinceEpoch);

}  // namespace zl
