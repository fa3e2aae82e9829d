/*
 * Scans JSON text outside string literals for numbers whose magnitude overflows a double, and
 * rewrites them in a copy that is made at the first such number. number_length follows the JSON
 * number grammar. too_large asks from_chars whether the value is out of range. leading_power then
 * tells overflow from underflow by the power of ten of the first significant digit.
 */
#include "base/json_numbers.h"

#include <algorithm>
#include <charconv>
#include <system_error>

namespace tarvintel_core::json_numbers {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

size_t skip_digits(std::string_view s, size_t i) {
    while (i < s.size() && is_digit(s[i])) ++i;
    return i;
}

// The length of the JSON number at the start of `s`, 0 when none starts there.
size_t number_length(std::string_view s) {
    size_t i = s.starts_with('-') ? 1 : 0;
    if (i >= s.size() || !is_digit(s[i])) return 0;
    // A leading zero stands alone: in "0123" only "0" is a number.
    i = s[i] == '0' ? i + 1 : skip_digits(s, i);
    if (i < s.size() && s[i] == '.') {
        const size_t fraction = i + 1;
        i = skip_digits(s, fraction);
        // A point needs at least one digit after it, or no number starts here; an exponent has the
        // same rule.
        if (i == fraction) return 0;
    }
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        size_t exponent = i + 1;
        if (exponent < s.size() && (s[exponent] == '+' || s[exponent] == '-')) ++exponent;
        i = skip_digits(s, exponent);
        if (i == exponent) return 0;
    }
    return i;
}

// The power of ten of the number's first significant digit (2 for 123.4,
// -3 for 0.00123e0), with the exponent held within ±10^6; none for zero.
std::optional<long> leading_power(std::string_view number) {
    if (number.starts_with('-')) number.remove_prefix(1);
    const size_t e = number.find_first_of("eE");
    long exponent = 0;
    if (e != std::string_view::npos) {
        std::string_view digits = number.substr(e + 1);
        const bool negative = digits.starts_with('-');
        if (negative || digits.starts_with('+')) digits.remove_prefix(1);
        // The cap at 10^6 keeps a many-digit exponent from overflowing long while staying far past
        // a double's range.
        for (char d : digits) exponent = std::min(exponent * 10 + (d - '0'), 1'000'000L);
        if (negative) exponent = -exponent;
        number = number.substr(0, e);
    }
    const size_t point = number.find('.');
    const std::string_view whole = number.substr(0, point);
    // JSON allows no leading zeros, so any whole part other than "0" gives its digit count minus
    // one: "123.4" gives 2.
    if (whole != "0") return static_cast<long>(whole.size()) - 1 + exponent;
    if (point == std::string_view::npos) return std::nullopt;
    const std::string_view fraction = number.substr(point + 1);
    const size_t first = fraction.find_first_not_of('0');
    if (first == std::string_view::npos) return std::nullopt;
    // For "0.00123e0" the first nonzero fraction digit sits at index 2, giving -3.
    return -static_cast<long>(first) - 1 + exponent;
}

// Out of a double's range, a number from 1 up is too large, any other too small.
bool too_large(std::string_view number) {
    double value = 0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    // Underflow also reports result_out_of_range, so the sign of the leading power decides:
    // "1e-400" has power -400 and is kept.
    if (result.ec != std::errc::result_out_of_range) return false;
    const std::optional<long> power = leading_power(number);
    return power && *power >= 0;
}

size_t string_end(std::string_view text, size_t open_quote) {
    size_t i = open_quote + 1;
    while (i < text.size() && text[i] != '"') i += text[i] == '\\' ? 2 : 1;
    return i + 1;
}

}  // namespace

std::optional<std::string> cap_huge_numbers(std::string_view text) {
    std::optional<std::string> capped;
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '"') {
            i = string_end(text, i);
            continue;
        }
        // Only '-' or a digit can start a number; any other byte, such as a letter of true, is
        // stepped over one at a time.
        const size_t length = c == '-' || is_digit(c) ? number_length(text.substr(i)) : 0;
        if (length == 0) {
            ++i;
            continue;
        }
        const std::string_view number = text.substr(i, length);
        const std::string_view largest = c == '-' ? "-1e308" : "1e308";
        // The replacement is never longer than the number, so later offsets stay put: "12e400"
        // becomes "1e308 " and "-1e999" becomes "-1e308".
        if (too_large(number) && largest.size() <= length) {
            if (!capped) capped.emplace(text);
            capped->replace(i, length, std::string(largest) + std::string(length - largest.size(), ' '));
        }
        i += length;
    }
    return capped;
}

}  // namespace tarvintel_core::json_numbers
