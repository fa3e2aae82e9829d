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

namespace detail {

// The reader's states, one member each: at a value, after a value (a
// separator or the end of its container), at a key.
template <class Handler>
class EventReader {
public:
    EventReader(std::string_view text, Handler& handler, size_t max_depth)
        : text_(text), end_(text.data() + text.size()), p_(text.data()), handler_(handler), max_depth_(max_depth) {}

    std::optional<ReadError> run() {
        Next next = Next::Value;
        while (next != Next::Stop) {
            p_ = skip_space(p_, end_);
            if (next == Next::Value) {
                next = value();
            } else if (next == Next::AfterValue) {
                next = after_value();
            } else {
                next = key();
            }
        }
        if (fault_ == Fault::None) return std::nullopt;
        return make_error(text_, fault_at_, fault_, max_depth_);
    }

private:
    enum class Next { Value, AfterValue, Key, Stop };

    bool emitting() const { return skip_from_ == 0; }

    Next fail(Fault fault, const char* at) {
        fault_ = fault;
        fault_at_ = at;
        return Next::Stop;
    }

    Next value() {
        if (p_ == end_) return fail(Fault::EndOfInput, p_);
        const char c = *p_;
        if (c == '{' || c == '[') return open(c == '[');
        return scalar(c);
    }

    // An empty container's closing bracket is read after it as after a value.
    Next open(bool array) {
        if (in_array_.size() >= max_depth_) return fail(Fault::TooDeep, p_);
        in_array_.push_back(array);
        if (emitting() && !(array ? handler_.start_array() : handler_.start_object())) skip_from_ = in_array_.size();
        p_ = skip_space(p_ + 1, end_);
        if (p_ != end_ && *p_ == (array ? ']' : '}')) return Next::AfterValue;
        return array ? Next::Value : expect_key();
    }

    Next scalar(char c) {
        if (c == '"') {
            p_ = read_string(p_, end_, emitting(), scratch_, decoded_, fault_, fault_at_);
            if (p_ == nullptr) return Next::Stop;
            if (emitting()) handler_.string(decoded_);
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            const char* after = read_number(p_, end_);
            if (after == nullptr) return fail(Fault::BadNumber, p_);
            if (emitting()) handler_.number(std::string_view(p_, static_cast<size_t>(after - p_)));
            p_ = after;
        } else if (matches(p_, end_, "true") || matches(p_, end_, "false")) {
            const bool value = c == 't';
            if (emitting()) handler_.boolean(value);
            p_ += value ? 4 : 5;
        } else if (matches(p_, end_, "null")) {
            if (emitting()) handler_.null();
            p_ += 4;
        } else {
            return fail(c == 't' || c == 'f' || c == 'n' ? Fault::BadLiteral : Fault::ExpectedValue, p_);
        }
        return Next::AfterValue;
    }

    Next after_value() {
        if (in_array_.empty()) return p_ == end_ ? Next::Stop : fail(Fault::TrailingContent, p_);
        const bool array = in_array_.back();
        if (p_ == end_) return fail(Fault::EndOfInput, p_);
        if (*p_ == (array ? ']' : '}')) return close(array);
        if (*p_ != ',') return fail(array ? Fault::ExpectedCommaOrArrayEnd : Fault::ExpectedCommaOrObjectEnd, p_);
        p_ = skip_space(p_ + 1, end_);
        return array ? Next::Value : expect_key();
    }

    Next close(bool array) {
        ++p_;
        if (emitting()) {
            if (array) handler_.end_array();
            else handler_.end_object();
        } else if (skip_from_ == in_array_.size()) {
            skip_from_ = 0;
        }
        in_array_.pop_back();
        return Next::AfterValue;
    }

    Next expect_key() {
        if (p_ == end_ || *p_ != '"') return fail(p_ == end_ ? Fault::EndOfInput : Fault::ExpectedKey, p_);
        return Next::Key;
    }

    Next key() {
        p_ = read_string(p_, end_, emitting(), scratch_, decoded_, fault_, fault_at_);
        if (p_ == nullptr) return Next::Stop;
        if (emitting()) handler_.key(decoded_);
        p_ = skip_space(p_, end_);
        if (p_ == end_ || *p_ != ':') return fail(p_ == end_ ? Fault::EndOfInput : Fault::ExpectedColon, p_);
        ++p_;
        return Next::Value;
    }

    std::string_view text_;
    const char* const end_;
    const char* p_;
    Handler& handler_;
    const size_t max_depth_;
    Fault fault_ = Fault::None;
    const char* fault_at_ = nullptr;
    std::string scratch_;
    std::string_view decoded_;
    std::vector<bool> in_array_;  // one entry per open container
    size_t skip_from_ = 0;        // depth at which a skipped container opened; 0 when none
};

}  // namespace detail

// Reads `text`, which must hold exactly one JSON value (surrounding white
// space allowed), nested at most `max_depth` containers deep.
template <class Handler>
std::optional<ReadError> read(std::string_view text, Handler& handler, size_t max_depth = kDefaultMaxDepth) {
    return detail::EventReader<Handler>(text, handler, max_depth).run();
}

}  // namespace tarvintel_core::json_events
