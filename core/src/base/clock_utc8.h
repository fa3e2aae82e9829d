#pragma once

#include <cstdint>
#include <string>

// Wall-clock times as the program shows them: always at UTC+8, with no
// time-zone lookup.
namespace tarvintel_core {

struct CivilDateTime {
    int64_t year = 1970;
    unsigned month = 1;
    unsigned day = 1;
    unsigned hour = 0;
    unsigned minute = 0;
    unsigned second = 0;
};

// Whole seconds since the epoch; a clock set before 1970 counts as 0.
int64_t now_unix_seconds();

// Date and time of day of `unix_seconds` at UTC+8 (proleptic Gregorian).
CivilDateTime civil_utc8(int64_t unix_seconds);

// "YYYYMMDD" and "YYYYMMDD_HHMMSS" at UTC+8.
std::string date_digits_utc8(int64_t unix_seconds);
std::string stamp_utc8(int64_t unix_seconds);

}  // namespace tarvintel_core
