#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A small strict JSON reader that reports what it reads as events instead
// of building a tree, for documents too large to hold twice.
//
// The handler receives, in document order:
//   bool start_object();  bool start_array();   // false: skip the container
//   void end_object();    void end_array();
//   void key(std::string_view);                 // escapes decoded
//   void string(std::string_view);              // escapes decoded
//   void number(std::string_view);              // as written
//   void boolean(bool);   void null();
// A skipped container is still checked in full but gives no events, not
// even its end. Views passed to the handler last until the next event.
namespace tarvintel_core::json_events {

inline constexpr size_t kDefaultMaxDepth = 512;

struct ReadError {
    size_t offset = 0;  // byte offset of the fault in the text
    size_t line = 1;    // 1-based
    size_t column = 1;  // 1-based, in bytes
    std::string message;

    // "line L, column C: message"
    std::string describe() const;
};

namespace detail {

enum class Fault {
    None,
    EndOfInput,
    ExpectedValue,
    ExpectedKey,
    ExpectedColon,
    ExpectedCommaOrObjectEnd,
    ExpectedCommaOrArrayEnd,
    TrailingContent,
    TooDeep,
    BadLiteral,
    BadNumber,
    UnterminatedString,
    ControlCharacter,
    BadEscape,
    BadUnicodeEscape,
    LoneSurrogate,
    BadUtf8,
};

ReadError make_error(std::string_view text, const char* at, Fault fault, size_t max_depth);

// At the opening quote. On success returns the position after the closing
// quote; with `decode` set, `out` then holds the decoded text (a view into
// the input or into `scratch`). On failure returns null with `fault` and
// `at` set.
const char* read_string(const char* p, const char* end, bool decode, std::string& scratch, std::string_view& out,
                        Fault& fault, const char*& at);

// At the first character of a number; null when it is malformed.
const char* read_number(const char* p, const char* end);

inline const char* skip_space(const char* p, const char* end) {
    while (p != end && (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t')) ++p;
    return p;
}

inline bool matches(const char* p, const char* end, std::string_view word) {
    return static_cast<size_t>(end - p) >= word.size() && std::string_view(p, word.size()) == word;
}

}  // namespace detail

// Reads `text`, which must hold exactly one JSON value (surrounding white
// space allowed), nested at most `max_depth` containers deep.
template <class Handler>
std::optional<ReadError> read(std::string_view text, Handler& handler, size_t max_depth = kDefaultMaxDepth) {
    using detail::Fault;
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    const char* p = begin;
    const char* fault_at = nullptr;
    Fault fault = Fault::None;
    std::string scratch;
    std::string_view decoded;
    std::vector<bool> in_array;  // one entry per open container
    size_t skip_from = 0;        // depth at which a skipped container opened; 0 when none
    auto fail = [&](Fault f, const char* at) {
        fault = f;
        fault_at = at;
    };
    auto emitting = [&] { return skip_from == 0; };

    // Each turn reads one value, or closes containers after one.
    bool want_value = true;
    for (;;) {
        p = detail::skip_space(p, end);
        if (want_value) {
            if (p == end) {
                fail(Fault::EndOfInput, p);
                break;
            }
            const char c = *p;
            if (c == '{' || c == '[') {
                if (in_array.size() >= max_depth) {
                    fail(Fault::TooDeep, p);
                    break;
                }
                const bool array = c == '[';
                in_array.push_back(array);
                if (emitting() && !(array ? handler.start_array() : handler.start_object())) {
                    skip_from = in_array.size();
                }
                p = detail::skip_space(p + 1, end);
                if (p != end && *p == (array ? ']' : '}')) {
                    want_value = false;  // the closing bracket is read below
                    continue;
                }
                if (!array) {
                    if (p == end || *p != '"') {
                        fail(p == end ? Fault::EndOfInput : Fault::ExpectedKey, p);
                        break;
                    }
                    goto read_key;
                }
                continue;
            }
            if (c == '"') {
                p = detail::read_string(p, end, emitting(), scratch, decoded, fault, fault_at);
                if (p == nullptr) break;
                if (emitting()) handler.string(decoded);
            } else if (c == '-' || (c >= '0' && c <= '9')) {
                const char* after = detail::read_number(p, end);
                if (after == nullptr) {
                    fail(Fault::BadNumber, p);
                    break;
                }
                if (emitting()) handler.number(std::string_view(p, static_cast<size_t>(after - p)));
                p = after;
            } else if (detail::matches(p, end, "true") || detail::matches(p, end, "false")) {
                const bool value = c == 't';
                if (emitting()) handler.boolean(value);
                p += value ? 4 : 5;
            } else if (detail::matches(p, end, "null")) {
                if (emitting()) handler.null();
                p += 4;
            } else {
                fail(c == 't' || c == 'f' || c == 'n' ? Fault::BadLiteral : Fault::ExpectedValue, p);
                break;
            }
            want_value = false;
            continue;
        }

        // After a value: a separator, or the end of its container.
        if (in_array.empty()) {
            if (p != end) fail(Fault::TrailingContent, p);
            break;
        }
        {
            const bool array = in_array.back();
            if (p == end) {
                fail(Fault::EndOfInput, p);
                break;
            }
            if (*p == (array ? ']' : '}')) {
                ++p;
                if (emitting()) {
                    if (array) handler.end_array();
                    else handler.end_object();
                } else if (skip_from == in_array.size()) {
                    skip_from = 0;
                }
                in_array.pop_back();
                continue;
            }
            if (*p != ',') {
                fail(array ? Fault::ExpectedCommaOrArrayEnd : Fault::ExpectedCommaOrObjectEnd, p);
                break;
            }
            p = detail::skip_space(p + 1, end);
            want_value = true;
            if (array) continue;
            if (p == end || *p != '"') {
                fail(p == end ? Fault::EndOfInput : Fault::ExpectedKey, p);
                break;
            }
        }
    read_key:
        p = detail::read_string(p, end, emitting(), scratch, decoded, fault, fault_at);
        if (p == nullptr) break;
        if (emitting()) handler.key(decoded);
        p = detail::skip_space(p, end);
        if (p == end || *p != ':') {
            fail(p == end ? Fault::EndOfInput : Fault::ExpectedColon, p);
            break;
        }
        ++p;
        want_value = true;
    }
    if (fault == Fault::None) return std::nullopt;
    return detail::make_error(text, fault_at, fault, max_depth);
}

}  // namespace tarvintel_core::json_events
