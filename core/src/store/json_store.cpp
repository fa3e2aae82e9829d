/*
 * Writes and strictly reads the JSON used by the store files. Output is built by hand: objects of
 * scalars with two-space indentation, strings quoted through nlohmann, and floats in the shortest
 * digits that read back, in fixed or exponent form chosen by magnitude. Input goes through
 * nlohmann's SAX parser into StrictSax, which builds Values only down to a given level, rejects
 * duplicate keys and nesting deeper than 128, and keeps the first error. A Binder is a list of
 * keys with setters; read_object and read_positional feed it a built object or array.
 */
#include "store/json_store.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "base/json_numbers.h"
#include "base/text.h"

namespace tarvintel_core::json {
namespace {

constexpr int kMaxDepth = 128;
// The UTF-8 byte order mark; parse_strict rejects input that starts with it.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// ---- Writing ----------------------------------------------------------------

std::string quote(const std::string& s) {
    try {
        // dump(-1) gives the compact quoted and escaped form. The replace handler substitutes
        // U+FFFD for invalid UTF-8 instead of throwing.
        return nlohmann::json(s).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    } catch (...) {
        // Any other exception yields an empty quoted string, so writing never throws from here.
        return "\"\"";
    }
}

std::string write_scalar(const Scalar& value) {
    struct Visitor {
        std::string operator()(std::nullptr_t) const { return "null"; }
        std::string operator()(bool b) const { return b ? "true" : "false"; }
        std::string operator()(int64_t n) const { return std::to_string(n); }
        std::string operator()(uint64_t n) const { return std::to_string(n); }
        // Floats go through format_f32, so a non-finite float is written as null.
        std::string operator()(float f) const { return format_f32(f); }
        std::string operator()(const std::string& s) const { return quote(s); }
    };
    return std::visit(Visitor{}, value);
}

// `indent` is the column of the closing brace, and members sit two spaces deeper: {"a": 1} at
// indent 2 becomes "{\n    \"a\": 1\n  }".
std::string write_object_at(const Object& object, size_t indent) {
    if (object.empty()) return "{}";
    const std::string inner(indent + 2, ' ');
    std::string out = "{\n";
    for (size_t i = 0; i < object.size(); ++i) {
        out += inner;
        out += quote(std::string(object[i].key));
        out += ": ";
        out += write_scalar(object[i].value);
        out += i + 1 < object.size() ? ",\n" : "\n";
    }
    out += std::string(indent, ' ');
    out += '}';
    return out;
}

// The shortest digits that read back to a finite, non-zero float.
struct Decimal {
    std::string digits;
    int k = 0;  // value = digits * 10^k
};

Decimal shortest_decimal(float value) {
    char buffer[64];
    // Scientific to_chars without a precision gives the shortest digits that round-trip, for
    // example 123.5f becomes "1.235e+02".
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    const std::string_view s(buffer, static_cast<size_t>(result.ptr - buffer));
    const size_t e = s.find('e');
    Decimal d;
    for (char c : s.substr(0, e))
        if (c >= '0' && c <= '9') d.digits += c;
    const int exponent = std::atoi(std::string(s.substr(e + 1)).c_str());
    // For "1.235e+02" the digits are "1235" and the exponent is 2, so k = 2 - 4 + 1 = -1, giving
    // 1235 × 10^-1.
    d.k = exponent - static_cast<int>(d.digits.size()) + 1;
    return d;
}

// ---- Reading ----------------------------------------------------------------

// Builds Values from the parser's events and enforces what nlohmann leaves
// open: no key twice in a kept object, and the nesting limit.
class StrictSax {
public:
    explicit StrictSax(int materialised_levels) : materialised_levels_(materialised_levels) {}

    bool null() {
        return scalar([](Value&) {}, Value::Type::Null);
    }
    bool boolean(bool b) {
        return scalar([b](Value& v) { v.boolean = b; }, Value::Type::Bool);
    }
    bool number_integer(int64_t n) {
        // Non-negative integers are routed to unsigned, so Type::Signed only ever holds negative
        // numbers; optional_i64 and read_unsigned rely on this.
        if (n >= 0) return number_unsigned(static_cast<uint64_t>(n));
        return scalar([n](Value& v) { v.signed_int = n; }, Value::Type::Signed);
    }
    bool number_unsigned(uint64_t n) {
        return scalar([n](Value& v) { v.unsigned_int = n; }, Value::Type::Unsigned);
    }
    bool number_float(double d, const std::string&) {
        return scalar([d](Value& v) { v.number = d; }, Value::Type::Float);
    }
    bool string(std::string& s) {
        return scalar([&s](Value& v) { v.text = std::move(s); }, Value::Type::String);
    }
    // JSON text cannot produce binary values, so one ends the parse.
    bool binary(nlohmann::json::binary_t&) { return fail("unexpected binary value"); }

    bool start_object(size_t) { return open(Value::Type::Object); }
    bool end_object() { return close(); }
    bool start_array(size_t) { return open(Value::Type::Array); }
    bool end_array() { return close(); }

    // Keys are pushed in the same order as their values are placed in items, so keys[i] names
    // items[i]. Duplicates are checked only in built objects, by a linear scan.
    bool key(std::string& k) {
        if (skipping()) return true;
        Value& object = *stack_.back();
        for (const std::string& existing : object.keys)
            if (existing == k) return fail("duplicate field `" + k + "`");
        object.keys.push_back(std::move(k));
        return true;
    }

    bool parse_error(size_t, const std::string&, const nlohmann::detail::exception& ex) {
        std::string message = ex.what();
        // Strips the bracketed exception id and the space after it, keeping only the description.
        if (const size_t end = message.find("] "); message.starts_with("[json.exception") && end != std::string::npos)
            message.erase(0, end + 2);
        return fail(message);
    }

    Value take_root() { return std::move(root_); }
    const std::string& error() const { return error_; }

private:
    bool skipping() const { return skip_from_depth_ != 0; }

    Value& place() {
        // The first value placed becomes the root; later ones are appended to the innermost open
        // container.
        if (stack_.empty()) return root_;
        return stack_.back()->items.emplace_back();
    }

    template <class Fill>
    bool scalar(Fill fill, Value::Type type) {
        if (skipping()) return true;
        Value& v = place();
        v.type = type;
        fill(v);
        return true;
    }

    bool open(Value::Type type) {
        // Depth is counted before the skip test, so the 128 limit also applies inside skipped
        // parts.
        if (++depth_ > kMaxDepth) return fail("recursion limit exceeded");
        if (skipping()) return true;
        Value& v = place();
        v.type = type;
        // With materialised_levels 2, the root (stack size 0) and its children (size 1) are built
        // and pushed. A container met at size 2 is placed with its type but without materialised,
        // and its contents are skipped until it closes.
        if (static_cast<int>(stack_.size()) < materialised_levels_) {
            v.materialised = true;
            stack_.push_back(&v);
        } else {
            skip_from_depth_ = depth_;
        }
        return true;
    }

    bool close() {
        // Closing the container where skipping began ends skipping; that container was never
        // pushed, so nothing is popped.
        if (skip_from_depth_ == depth_) skip_from_depth_ = 0;
        else if (!skipping()) stack_.pop_back();
        --depth_;
        return true;
    }

    bool fail(std::string message) {
        // The first failure's message is kept, so the reported error is the one that stopped the
        // parse.
        if (error_.empty()) error_ = std::move(message);
        return false;
    }

    int materialised_levels_;
    int depth_ = 0;
    // 0 means not skipping; the root opens at depth 1, so 0 is never a real depth.
    int skip_from_depth_ = 0;
    std::vector<Value*> stack_;
    Value root_;
    std::string error_;
};

std::string describe(const Value& v) {
    switch (v.type) {
    case Value::Type::Null: return "null";
    case Value::Type::Bool: return v.boolean ? "boolean `true`" : "boolean `false`";
    case Value::Type::Signed: return "integer `" + std::to_string(v.signed_int) + "`";
    case Value::Type::Unsigned: return "integer `" + std::to_string(v.unsigned_int) + "`";
    case Value::Type::Float: return "floating point number";
    case Value::Type::String: return "string \"" + v.text + "\"";
    case Value::Type::Array: return "array";
    case Value::Type::Object: return "object";
    }
    return "value";
}

CoreError wrong_value(std::string_view key, const Value& v, std::string_view expected) {
    // Produces text such as: invalid value integer `5` for `serial`, expected a string.
    return CoreError::parse("invalid value " + describe(v) + " for `" + std::string(key) + "`, expected " +
                            std::string(expected));
}

}  // namespace

std::string write_object(const Object& object) { return write_object_at(object, 0); }

std::string write_array(const std::vector<Object>& objects) {
    if (objects.empty()) return "[]";
    std::string out = "[\n";
    for (size_t i = 0; i < objects.size(); ++i) {
        out += "  ";
        // Each object starts after two spaces, and its closing brace is at column 2.
        out += write_object_at(objects[i], 2);
        out += i + 1 < objects.size() ? ",\n" : "\n";
    }
    out += ']';
    return out;
}

std::string format_f32(float value) {
    // The f32 binder never stores a non-finite value, so files written from bound data contain no
    // null where a float is expected.
    if (!std::isfinite(value)) return "null";
    std::string out = std::signbit(value) ? "-" : "";
    // Zero keeps its sign: -0.0f is written as "-0.0".
    if (value == 0.0f) return out + "0.0";

    const Decimal d = shortest_decimal(std::fabs(value));
    const int length = static_cast<int>(d.digits.size());
    const int kk = length + d.k;  // 10^(kk-1) <= value < 10^kk
    // kk is the number of digits before the decimal point. 100.0f has digits "1" and k 2, so kk is
    // 3 and the output is "100.0"; fixed form is used for up to 13 integer digits.
    if (d.k >= 0 && kk <= 13) {
        out += d.digits + std::string(static_cast<size_t>(d.k), '0') + ".0";
    } else if (kk > 0 && kk <= 13) {
        out += d.digits.substr(0, static_cast<size_t>(kk)) + "." + d.digits.substr(static_cast<size_t>(kk));
    } else if (kk > -6 && kk <= 0) {
        out += "0." + std::string(static_cast<size_t>(-kk), '0') + d.digits;
    } else {
        out += d.digits.substr(0, 1);
        if (length > 1) out += "." + d.digits.substr(1);
        out += "e" + std::to_string(kk - 1);
    }
    return out;
}

Result<Value> parse_strict(std::string_view text, int materialised_levels) {
    // Validity is checked on the original text before any number capping.
    if (!text::is_valid_utf8(text)) return CoreError::parse("stream did not contain valid UTF-8");
    if (text.starts_with(kByteOrderMark)) return CoreError::parse("expected value at line 1 column 1");
    // nlohmann rejects a number beyond a double's range wherever it stands,
    // also in a member that is skipped.
    const std::optional<std::string> capped = json_numbers::cap_huge_numbers(text);
    const std::string_view input = capped ? std::string_view(*capped) : text;
    StrictSax sax(materialised_levels);
    bool ok = false;
    try {
        // The strict flag rejects anything after the value, and comments are not allowed.
        ok = nlohmann::json::sax_parse(input.begin(), input.end(), &sax, nlohmann::json::input_format_t::json, true,
                                       false);
    } catch (const std::exception& ex) {
        // A thrown exception becomes a parse error with its message.
        return CoreError::parse(ex.what());
    }
    if (!ok) return CoreError::parse(sax.error().empty() ? "invalid JSON" : sax.error());
    return sax.take_root();
}

Binder& Binder::bind(std::string_view key, Need need, Setter set) {
    // Fields keep their registration order. The key is held as a string_view, so its text must
    // outlive the Binder.
    fields_.push_back({key, need, std::move(set)});
    return *this;
}

Binder& Binder::text(std::string_view key, std::string& out, Need need) {
    // Setters capture the target by reference, so each bound variable must outlive the Binder.
    return bind(key, need, [&out, key](const Value& v) -> Result<void> {
        if (v.type != Value::Type::String) return wrong_value(key, v, "a string");
        out = v.text;
        return {};
    });
}

Binder& Binder::optional_text(std::string_view key, std::optional<std::string>& out) {
    return bind(key, Need::Optional, [&out, key](const Value& v) -> Result<void> {
        // Null clears the field, a string sets it, and any other type is an error.
        if (v.type == Value::Type::Null) out = std::nullopt;
        else if (v.type == Value::Type::String) out = v.text;
        else return wrong_value(key, v, "a string or null");
        return {};
    });
}

Binder& Binder::boolean(std::string_view key, bool& out, Need need) {
    return bind(key, need, [&out, key](const Value& v) -> Result<void> {
        if (v.type != Value::Type::Bool) return wrong_value(key, v, "a boolean");
        out = v.boolean;
        return {};
    });
}

Binder& Binder::f32(std::string_view key, float& out, Need need) {
    return bind(key, need, [&out, key](const Value& v) -> Result<void> {
        float f = 0;
        switch (v.type) {
        // Integers are accepted as well as floating-point numbers.
        case Value::Type::Float: f = static_cast<float>(v.number); break;
        case Value::Type::Unsigned: f = static_cast<float>(v.unsigned_int); break;
        case Value::Type::Signed: f = static_cast<float>(v.signed_int); break;
        default: return wrong_value(key, v, "a number");
        }
        // A value too large for 32 bits would be written back as null, which
        // could not be read again; the field keeps its default instead.
        if (std::isfinite(f)) out = f;
        return {};
    });
}

Binder& Binder::optional_i64(std::string_view key, std::optional<int64_t>& out) {
    return bind(key, Need::Optional, [&out, key](const Value& v) -> Result<void> {
        if (v.type == Value::Type::Null) out = std::nullopt;
        else if (v.type == Value::Type::Signed) out = v.signed_int;
        else if (v.type == Value::Type::Unsigned && v.unsigned_int <= uint64_t(std::numeric_limits<int64_t>::max()))
            out = static_cast<int64_t>(v.unsigned_int);
        else return wrong_value(key, v, "a 64-bit integer or null");
        return {};
    });
}

Result<uint64_t> Binder::read_unsigned(const Value& v, std::string_view key, uint64_t max) {
    // Negative numbers arrive as Signed and are therefore rejected here.
    if (v.type != Value::Type::Unsigned || v.unsigned_int > max)
        return wrong_value(key, v, "an integer from 0 to " + std::to_string(max));
    return v.unsigned_int;
}

Result<size_t> Binder::read_choice(const Value& v, std::string_view key, const std::string_view* names, size_t n) {
    if (v.type == Value::Type::String)
        for (size_t i = 0; i < n; ++i)
            if (v.text == names[i]) return i;
    std::string expected = "one of";
    // For two names this builds: one of "Usb", "Tcp".
    for (size_t i = 0; i < n; ++i) expected += std::string(i ? ", " : " ") + "\"" + std::string(names[i]) + "\"";
    return wrong_value(key, v, expected);
}

Result<void> Binder::read_object(const Value& object) const {
    // An object nested beyond the built levels has type Object but no members, so it is rejected
    // here.
    if (object.type != Value::Type::Object || !object.materialised)
        return CoreError::parse("invalid type: " + describe(object) + ", expected an object");
    std::vector<bool> seen(fields_.size(), false);
    // Each field bound to a key is set from that key's value; keys with no field are ignored.
    for (size_t i = 0; i < object.keys.size(); ++i) {
        for (size_t f = 0; f < fields_.size(); ++f) {
            if (fields_[f].key != object.keys[i]) continue;
            if (Result<void> set = fields_[f].set(object.items[i]); !set) return set;
            seen[f] = true;
        }
    }
    for (size_t f = 0; f < fields_.size(); ++f)
        if (fields_[f].need == Need::Required && !seen[f])
            return CoreError::parse("missing field `" + std::string(fields_[f].key) + "`");
    return {};
}

Result<void> Binder::read_positional(const Value& array) const {
    if (array.type != Value::Type::Array || !array.materialised)
        return CoreError::parse("invalid type: " + describe(array) + ", expected an array");
    // The array length must match exactly, so optional fields must be given too, as null where
    // allowed.
    if (array.items.size() != fields_.size())
        return CoreError::parse("invalid length " + std::to_string(array.items.size()) + ", expected " +
                                std::to_string(fields_.size()) + " values");
    for (size_t f = 0; f < fields_.size(); ++f)
        if (Result<void> set = fields_[f].set(array.items[f]); !set) return set;
    return {};
}

}  // namespace tarvintel_core::json
