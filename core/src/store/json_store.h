#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/result.h"

// The JSON form shared by every store file: one pretty writer that gives the
// files byte for byte, and one strict reader (valid UTF-8, no byte-order mark,
// nothing but white space after the value, no key twice, nesting up to 128,
// integers kept apart from fractions).
namespace tarvintel_core::json {

// ---- Writing ----------------------------------------------------------------

using Scalar = std::variant<std::nullptr_t, bool, int64_t, uint64_t, float, std::string>;

struct Member {
    std::string_view key;
    Scalar value;
};
using Object = std::vector<Member>;

template <class T>
Scalar optional_scalar(const std::optional<T>& value) {
    if (!value) return nullptr;
    if constexpr (std::is_same_v<T, std::string>) return *value;
    else if constexpr (std::is_signed_v<T>) return static_cast<int64_t>(*value);
    else return static_cast<uint64_t>(*value);
}

// The name of an enumerator, the counterpart of Binder::choice: `names`
// holds one name per enumerator in declaration order.
template <class E, size_t N>
std::string choice_name(E value, const std::array<std::string_view, N>& names) {
    return std::string(names[static_cast<size_t>(value)]);
}

// Two-space indent, keys in the given order, no line break after the last
// brace. A float is written in its shortest round-trip form with a fraction
// or exponent ("1.0", "1.25", "1e-7"); a float that is not finite as null.
std::string write_object(const Object& object);
std::string write_array(const std::vector<Object>& objects);
std::string format_f32(float value);

// ---- Reading ----------------------------------------------------------------

struct Value {
    enum class Type { Null, Bool, Signed, Unsigned, Float, String, Array, Object };
    Type type = Type::Null;
    bool boolean = false;
    int64_t signed_int = 0;     // Signed: a negative JSON integer
    uint64_t unsigned_int = 0;  // Unsigned: a JSON integer >= 0
    double number = 0;          // Float: a number with a fraction or exponent
    std::string text;
    // Containers are materialised only down to the level asked for; deeper
    // ones keep their type and nothing else.
    bool materialised = false;
    std::vector<std::string> keys;  // Object: keys[i] names items[i]
    std::vector<Value> items;
};

// Reads one JSON value; containers down to `materialised_levels` are kept.
Result<Value> parse_strict(std::string_view text, int materialised_levels);

enum class Need { Required, Optional };

// Reads the members of one record by key, or the record given as an array of
// values in field order. Each binding writes its field only when the key is
// there, so a record initialised with its defaults keeps them for missing keys.
class Binder {
public:
    Binder& text(std::string_view key, std::string& out, Need need);
    Binder& optional_text(std::string_view key, std::optional<std::string>& out);
    Binder& boolean(std::string_view key, bool& out, Need need);
    // Any number, rounded to 32 bits; a value that is not finite keeps the default.
    Binder& f32(std::string_view key, float& out, Need need);
    Binder& optional_i64(std::string_view key, std::optional<int64_t>& out);

    template <class U>
    Binder& unsigned_int(std::string_view key, U& out, Need need) {
        return bind(key, need, [&out, key](const Value& v) -> Result<void> {
            Result<uint64_t> n = read_unsigned(v, key, std::numeric_limits<U>::max());
            if (!n) return n.error();
            out = static_cast<U>(*n);
            return {};
        });
    }

    template <class U>
    Binder& optional_unsigned(std::string_view key, std::optional<U>& out) {
        return bind(key, Need::Optional, [&out, key](const Value& v) -> Result<void> {
            if (v.type == Value::Type::Null) {
                out = std::nullopt;
                return {};
            }
            Result<uint64_t> n = read_unsigned(v, key, std::numeric_limits<U>::max());
            if (!n) return n.error();
            out = static_cast<U>(*n);
            return {};
        });
    }

    template <class E, size_t N>
    Binder& choice(std::string_view key, E& out, const std::array<std::string_view, N>& names, Need need) {
        return bind(key, need, [&out, &names, key](const Value& v) -> Result<void> {
            Result<size_t> index = read_choice(v, key, names.data(), N);
            if (!index) return index.error();
            out = static_cast<E>(*index);
            return {};
        });
    }

    // An object: every member by its key, unknown keys skipped, required keys checked.
    Result<void> read_object(const Value& object) const;
    // An array of exactly one value per binding, in binding order.
    Result<void> read_positional(const Value& array) const;

private:
    using Setter = std::function<Result<void>(const Value&)>;
    struct Field {
        std::string_view key;
        Need need;
        Setter set;
    };

    Binder& bind(std::string_view key, Need need, Setter set);
    static Result<uint64_t> read_unsigned(const Value& v, std::string_view key, uint64_t max);
    static Result<size_t> read_choice(const Value& v, std::string_view key, const std::string_view* names, size_t n);

    std::vector<Field> fields_;
};

}  // namespace tarvintel_core::json
