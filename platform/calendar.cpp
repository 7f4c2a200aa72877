// Days from and to civil dates (the well-known era arithmetic: 400-year eras of 146,097 days,
// years starting in March so that the leap day falls last).
#include "platform/calendar.h"

#include <cmath>
#include <cstdio>

namespace zl {

// Converts between civil dates and day counts from 1970-01-01, and writes and reads dates as day
// keys such as "1970-01-01". utcDayKey runs a time in milliseconds through civilFromDays and
// formatDayKey. For reading, dayKeyFields splits a key with digitsAt, and isDayKey adds the range
// checks.
long long daysFromCivil(const CivilDate& date) {
    const long long y = date.year - (date.month <= 2 ? 1 : 0);
    // Division truncates toward zero, so negative years are shifted first: year -1 gives era -1
    // and year 399 of it.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    const long long mp = date.month > 2 ? date.month - 3 : date.month + 9;
    // Counts from 1 March: 1 January has mp 10, so 1532 / 5 gives day 306.
    const long long doy = (153 * mp + 2) / 5 + date.day - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

CivilDate civilFromDays(long long days) {
    days += 719468;
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long doe = days - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Undoes that step: day 306 gives 1532 / 153 = 10, which is January.
    const long long mp = (5 * doy + 2) / 153;
    const long long day = doy - (153 * mp + 2) / 5 + 1;
    const long long month = mp < 10 ? mp + 3 : mp - 9;
    const long long year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    return {static_cast<int>(year), static_cast<int>(month), static_cast<int>(day)};
}

std::string formatDayKey(const CivilDate& date) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
    return text;
}

std::string utcDayKey(double msSinceEpoch) {
    // Whole UTC days since the epoch, whatever the local zone.
    return formatDayKey(civilFromDays(static_cast<long long>(std::floor(msSinceEpoch / 86400000.0))));
}

std::optional<int> digitsAt(std::string_view text, std::size_t from, std::size_t count) {
    if (from + count > text.size()) return std::nullopt;
    int n = 0;
    for (std::size_t i = from; i < from + count; ++i) {
        // Signs and spaces are refused too, so "+5" is no number here.
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        n = n * 10 + (text[i] - '0');
    }
    return n;
}

std::optional<CivilDate> dayKeyFields(std::string_view key) {
    // Checks the form only; "2024-99-99" still yields its fields.
    if (key.size() != 10 || key[4] != '-' || key[7] != '-') return std::nullopt;
    auto year = digitsAt(key, 0, 4), month = digitsAt(key, 5, 2), day = digitsAt(key, 8, 2);
    if (!year || !month || !day) return std::nullopt;
    return CivilDate{*year, *month, *day};
}

bool isDayKey(std::string_view key) {
    auto f = dayKeyFields(key);
    return f && f->month >= 1 && f->month <= 12 && f->day >= 1 && f->day <= 31;
}

}  // namespace zl
