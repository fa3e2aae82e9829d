/*
 * Converts Unix seconds to a calendar date and time at a fixed UTC+8 offset by pure arithmetic,
 * and formats them as digit stamps.
 */
#include "base/clock_utc8.h"

#include <chrono>
#include <cstdio>

namespace tarvintel_core {
namespace {

constexpr int64_t kUtc8Offset = 8 * 3600;
constexpr int64_t kSecondsPerDay = 86400;

// Rounds toward negative infinity: -1 / 86400 gives -1 where C++ division gives 0, so times before
// the epoch land on the previous day.
int64_t floor_div(int64_t a, int64_t b) {
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

}  // namespace

int64_t now_unix_seconds() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    const int64_t seconds = std::chrono::duration_cast<std::chrono::seconds>(since).count();
    return seconds < 0 ? 0 : seconds;
}

CivilDateTime civil_utc8(int64_t unix_seconds) {
    const int64_t shifted = unix_seconds + kUtc8Offset;
    const int64_t days = floor_div(shifted, kSecondsPerDay);
    // Always 0 to 86399: unix -28801 shifts to -1, giving day -1 and second 86399, that is
    // 23:59:59.
    const int64_t second_of_day = shifted - days * kSecondsPerDay;

    // Civil-from-days: count from 0000-03-01 in 400-year eras.
    const int64_t z = days + 719468;
    const int64_t era = floor_div(z, 146097);
    const int64_t day_of_era = z - era * 146097;
    const int64_t year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    const int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    const int64_t month_index = (5 * day_of_year + 2) / 153;  // 0 = March
    const int64_t day = day_of_year - (153 * month_index + 2) / 5 + 1;
    const int64_t month = month_index < 10 ? month_index + 3 : month_index - 9;
    // Unix 0 gives z 719468, era 4, day_of_era 135080, year_of_era 369, day_of_year 306 and
    // month_index 10, so January 1 of 369+1600+1 = 1970, at 08:00:00.
    const int64_t year = year_of_era + era * 400 + (month <= 2 ? 1 : 0);

    CivilDateTime t;
    t.year = year;
    t.month = static_cast<unsigned>(month);
    t.day = static_cast<unsigned>(day);
    t.hour = static_cast<unsigned>(second_of_day / 3600);
    t.minute = static_cast<unsigned>((second_of_day % 3600) / 60);
    t.second = static_cast<unsigned>(second_of_day % 60);
    return t;
}

std::string date_digits_utc8(int64_t unix_seconds) {
    const CivilDateTime t = civil_utc8(unix_seconds);
    char buffer[48];
    // Years with more than four digits, and negative years, print in full; the buffer has room for
    // any int64 year.
    std::snprintf(buffer, sizeof buffer, "%04lld%02u%02u", static_cast<long long>(t.year), t.month, t.day);
    return buffer;
}

std::string stamp_utc8(int64_t unix_seconds) {
    const CivilDateTime t = civil_utc8(unix_seconds);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04lld%02u%02u_%02u%02u%02u", static_cast<long long>(t.year), t.month, t.day,
                  t.hour, t.minute, t.second);
    return buffer;
}

}  // namespace tarvintel_core
