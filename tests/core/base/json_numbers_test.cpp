/*
 * Tests cap_huge_numbers. It returns nullopt when nothing changes; otherwise it rewrites each
 * number too large for a double as 1e308 with its sign, padded with spaces to the original length.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "base/json_numbers.h"

using tarvintel_core::json_numbers::cap_huge_numbers;

// "-2.5E+4000" is 10 bytes, so "-1e308" gets 4 spaces. Tiny, zero and in-range numbers, and text
// inside strings, are untouched. "1.e400" is left alone, while in "01e400x" the leading 0 ends one
// number and the 1e400 after it is capped on its own.
TEST(CapHugeNumbers, WritesOnlyNumbersBeyondADoubleAsItsLargestPowerOfTen) {
    const struct {
        const char* in;
        std::optional<std::string> want;
    } cases[] = {
        {R"({"x": 1e400, "y": 2})", R"({"x": 1e308, "y": 2})"},
        {"[-2.5E+4000]", "[-1e308    ]"},
        {"[2e308]", "[1e308]"},
        {"[123456789e301]", "[1e308        ]"},
        {"[0.5e400]", "[1e308  ]"},
        {"[1e308, 1.7e308, -1e-400, 10e-400, 0e9999, 0.000e400]", std::nullopt},  // in range, tiny or zero
        {R"({"1e400": "a 1e400 \" 1e400"})", std::nullopt},                       // inside strings
        {"[1.e400, 01e400x]", "[1.e400, 01e308x]"},  // not numbers, or cut out of a broken one
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(cap_huge_numbers(c.in), c.want);
    }
}
