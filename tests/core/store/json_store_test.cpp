/*
 * Tests the strict JSON layer that the stores share: format_f32 for floats, write_object and
 * write_array for output layout, and parse_strict for input. The second argument of parse_strict
 * is how many nesting levels are kept; containers below that depth are still parsed and typed but
 * left empty.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "store/json_store.h"

using namespace tarvintel_core;
using json::Value;

TEST(FormatF32, ShortestRoundTripWithAFractionOrExponent) {
    struct Case {
        float value;
        const char* text;
    } cases[] = {
        {1.0f, "1.0"},       {13.0f, "13.0"},         {1.25f, "1.25"}, {0.8f, "0.8"},     {1.1f, "1.1"},
        {0.0f, "0.0"},       {-0.0f, "-0.0"},         {-2.5f, "-2.5"}, {0.001f, "0.001"}, {1e-7f, "1e-7"},
        {1.5e-7f, "1.5e-7"}, {123456.0f, "123456.0"}, {1e13f, "1e13"}, {3.0e38f, "3e38"}, {0.3f, "0.3"},
    };
    // Each float prints as the shortest text that reads back to the same float, with .0 added to
    // whole numbers unless an exponent is used: 13.0f gives 13.0 but 1e13f gives 1e13, and -0.0
    // keeps its sign.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(json::format_f32(c.value), c.text);
    }
    // Infinity and NaN have no JSON form and are written as null.
    EXPECT_EQ(json::format_f32(std::numeric_limits<float>::infinity()), "null");
    EXPECT_EQ(json::format_f32(std::nanf("")), "null");
}

TEST(WriteObject, TwoSpaceIndentKeysInOrderNoFinalNewline) {
    const json::Object object = {
        {"b", std::string("x\"y\n\x01")}, {"a", nullptr}, {"n", uint64_t{7}}, {"i", int64_t{-3}}, {"t", true},
    };
    EXPECT_EQ(json::write_object(object),
              "{\n  \"b\": \"x\\\"y\\n\\u0001\",\n  \"a\": null,\n  \"n\": 7,\n  \"i\": -3,\n  \"t\": true\n}");
    EXPECT_EQ(json::write_object({}), "{}");
    EXPECT_EQ(json::write_array({}), "[]");
    // Non-ASCII text is written as raw UTF-8, and each nesting level adds two spaces of indent.
    EXPECT_EQ(json::write_array({{{"k", std::string("汉字")}}}), "[\n  {\n    \"k\": \"汉字\"\n  }\n]");
}

TEST(ParseStrict, RejectsWhatTheStoresMustNotAccept) {
    struct Case {
        const char* name;
        std::string text;
        bool ok;
    } cases[] = {
        {"plain object", "{\"a\": 1}", true},
        {"white space around", " \t\r\n{\"a\": 1}\n\r\t ", true},
        {"byte-order mark", "\xEF\xBB\xBF{\"a\": 1}", false},
        {"trailing text", "{\"a\": 1} x", false},
        {"second value", "{\"a\": 1}{}", false},
        {"duplicate key", "{\"a\": 1, \"a\": 1}", false},
        {"same key in two objects", "[{\"a\": 1}, {\"a\": 2}]", true},
        {"invalid UTF-8", "{\"a\": \"\xC3\x28\"}", false},
        {"comment", "{\"a\": 1 /* no */}", false},
        {"empty", "", false},
        {"truncated", "{\"a\": ", false},
    };
    // Duplicate keys are refused only within one object; the same key in sibling objects is
    // accepted.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(json::parse_strict(c.text, 2).ok(), c.ok);
    }
}

TEST(ParseStrict, NestingUpTo128Levels) {
    auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    // 128 nested arrays is the limit and 129 is refused, whatever the kept depth.
    EXPECT_TRUE(json::parse_strict(nested(128), 1).ok());
    EXPECT_FALSE(json::parse_strict(nested(129), 1).ok());
    // Deep input must not exhaust the stack either.
    EXPECT_FALSE(json::parse_strict(nested(200000), 1).ok());
}

TEST(ParseStrict, KeepsIntegersApartFromFractions) {
    // An integer with no fraction or exponent becomes Unsigned, or Signed when negative; any . or
    // e gives Float even for a whole value such as 3e1. The largest uint64 still fits as Unsigned.
    Result<Value> v = json::parse_strict("[30, 30.0, -1, 3e1, 18446744073709551615]", 1);
    ASSERT_TRUE(v.ok());
    ASSERT_EQ(v->items.size(), 5u);
    EXPECT_EQ(v->items[0].type, Value::Type::Unsigned);
    EXPECT_EQ(v->items[1].type, Value::Type::Float);
    EXPECT_EQ(v->items[2].type, Value::Type::Signed);
    EXPECT_EQ(v->items[3].type, Value::Type::Float);
    EXPECT_EQ(v->items[4].unsigned_int, std::numeric_limits<uint64_t>::max());
}

TEST(ParseStrict, ContainersBelowTheKeptLevelsAreTypedButEmpty) {
    // With one kept level, the value under zoom is typed Object but not materialised, and the
    // duplicate a inside it does not fail the parse; the top-level keys are still read in order.
    Result<Value> v = json::parse_strict("{\"zoom\": {\"a\": [1, {\"a\": 1, \"a\": 2}]}, \"k\": 1}", 1);
    ASSERT_TRUE(v.ok());
    ASSERT_EQ(v->keys.size(), 2u);
    EXPECT_EQ(v->items[0].type, Value::Type::Object);
    EXPECT_FALSE(v->items[0].materialised);
    EXPECT_EQ(v->keys[1], "k");
}
