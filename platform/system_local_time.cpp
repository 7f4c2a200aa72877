#include "platform/system_local_time.h"

#include <cmath>
#include <ctime>

namespace zl {

LocalFields SystemLocalTime::fields(double epochMs) {
    // Whole seconds, rounded down: the instant 1 ms before midnight still belongs to the day before.
    const std::time_t seconds = static_cast<std::time_t>(std::floor(epochMs / 1000));
    std::tm local{};
    if (!localtime_r(&seconds, &local)) return {};
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour};
}

double SystemLocalTime::instant(int year, int month, int day, int hour) {
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_isdst = -1;  // let the zone's rules say whether daylight saving is in force then
    return static_cast<double>(std::mktime(&local)) * 1000;
}

}  // namespace zl
