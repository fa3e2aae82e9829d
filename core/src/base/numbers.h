#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// Strict number readers for device output: the whole text must be the number.
namespace tarvintel_core::numbers {

// Decimal digits with an optional leading '+'; none on anything else,
// including overflow.
std::optional<uint64_t> parse_u64(std::string_view s);
std::optional<uint32_t> parse_u32(std::string_view s);

// The decimal digits at the start of `s` (at least one), as a number; none
// when there are no digits or the number does not fit.
std::optional<uint64_t> leading_digits_u64(std::string_view s);
std::optional<uint32_t> leading_digits_u32(std::string_view s);

// A decimal floating-point number with an optional sign, exponent, "inf",
// "infinity" or "nan" (any case); no surrounding white space.
std::optional<float> parse_f32(std::string_view s);

// a * b, or the largest value when the product does not fit.
uint64_t saturating_mul(uint64_t a, uint64_t b);

}  // namespace tarvintel_core::numbers
