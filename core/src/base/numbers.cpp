/*
 * Parses decimal text strictly, refusing leftover bytes, doubled signs and overflow, and
 * multiplies with saturation. The unsigned readers share one digit loop with overflow checks. The
 * float reader relies on from_chars and calls strtod only to learn which way an out-of-range value
 * went.
 */
#include "base/numbers.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace tarvintel_core::numbers {
namespace {

// Drops one leading '+' unless another sign follows it.
bool strip_plus(std::string_view& s) {
    // A bare "+" leaves s empty and passes here, and the callers then refuse the empty text; "+-5"
    // and "++5" fail.
    if (s.empty() || s.front() != '+') return true;
    s.remove_prefix(1);
    return s.empty() || (s.front() != '+' && s.front() != '-');
}

template <class T>
std::optional<T> parse_unsigned(std::string_view s) {
    if (!strip_plus(s) || s.empty()) return std::nullopt;
    T value = 0;
    for (char c : s) {
        // Bytes below '0' wrap around in the unsigned cast, so one comparison refuses every
        // non-digit.
        const auto digit = static_cast<unsigned char>(c - '0');
        if (digit > 9) return std::nullopt;
        // For uint32_t, "4294967296" fails on the last add: 429496729 * 10 fits, but adding 6 does
        // not.
        if (__builtin_mul_overflow(value, T{10}, &value) || __builtin_add_overflow(value, T(digit), &value))
            return std::nullopt;
    }
    return value;
}

template <class T>
std::optional<T> leading_digits(std::string_view s) {
    size_t n = 0;
    while (n < s.size() && s[n] >= '0' && s[n] <= '9') ++n;
    // A sign is no digit, so "+7" gives none while "7kB" gives 7.
    if (n == 0) return std::nullopt;
    return parse_unsigned<T>(s.substr(0, n));
}

template <class T>
std::optional<T> parse_float(std::string_view s) {
    // from_chars refuses a leading '+', hence the strip.
    if (!strip_plus(s) || s.empty()) return std::nullopt;
    T value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
    // A parse that stops early, as on "1.5x", is refused even though a value was read.
    if (end != s.data() + s.size()) return std::nullopt;
    if (ec == std::errc()) return value;
    if (ec != std::errc::result_out_of_range) return std::nullopt;
    // Too large or too small for the type: saturate to infinity or zero.
    const std::string copy(s);
    // strtod needs a terminated string, hence the copy. Its wider range tells an overflow such as
    // 1e39 (a finite double above float's max, giving infinity) from an underflow such as 1e-50,
    // which becomes a zero with the text's sign.
    const double wide = std::strtod(copy.c_str(), nullptr);
    if (std::isinf(wide) || std::abs(wide) > static_cast<double>(std::numeric_limits<T>::max()))
        return std::copysign(std::numeric_limits<T>::infinity(), static_cast<T>(wide));
    return std::copysign(static_cast<T>(0), static_cast<T>(copy.front() == '-' ? -1 : 1));
}

}  // namespace

std::optional<uint64_t> parse_u64(std::string_view s) { return parse_unsigned<uint64_t>(s); }
std::optional<uint32_t> parse_u32(std::string_view s) { return parse_unsigned<uint32_t>(s); }
std::optional<uint64_t> leading_digits_u64(std::string_view s) { return leading_digits<uint64_t>(s); }
std::optional<uint32_t> leading_digits_u32(std::string_view s) { return leading_digits<uint32_t>(s); }
std::optional<float> parse_f32(std::string_view s) { return parse_float<float>(s); }

uint64_t saturating_mul(uint64_t a, uint64_t b) {
    uint64_t product = 0;
    if (__builtin_mul_overflow(a, b, &product)) return std::numeric_limits<uint64_t>::max();
    return product;
}

}  // namespace tarvintel_core::numbers
