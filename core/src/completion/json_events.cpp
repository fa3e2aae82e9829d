/*
 * Holds the non-template helpers of the JSON event reader: error text with line and column, fast
 * scanning and strict checking of string content (escapes, surrogate pairs, UTF-8), and number
 * syntax. EventReader calls read_string and read_number at each key or value. Once it stops on a
 * fault, it calls make_error to turn the fault kind and position into a ReadError.
 */
#include "completion/json_events.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace tarvintel_core::json_events {

std::string ReadError::describe() const {
    return "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + message;
}

namespace detail {
namespace {

// Printable ASCII other than space is quoted, as 'x'; anything else is shown in hex, so a space
// gives "byte 0x20" and 0xC3 gives "byte 0xC3".
std::string describe_byte(const char* at, const char* end) {
    if (at == end) return "end of input";
    const auto b = static_cast<unsigned char>(*at);
    if (b >= 0x21 && b < 0x7f) return std::string("'") + *at + "'";
    static const char kHex[] = "0123456789ABCDEF";
    return std::string("byte 0x") + kHex[b >> 4] + kHex[b & 0xf];
}

// max_depth matters only for TooDeep, and at and end only for the faults that name the unexpected
// byte.
std::string fault_message(Fault fault, const char* at, const char* end, size_t max_depth) {
    switch (fault) {
    case Fault::None: return {};
    case Fault::EndOfInput: return "unexpected end of input";
    case Fault::ExpectedValue: return "unexpected " + describe_byte(at, end) + "; expected a value";
    case Fault::ExpectedKey: return "unexpected " + describe_byte(at, end) + "; expected a string key";
    case Fault::ExpectedColon: return "unexpected " + describe_byte(at, end) + "; expected ':'";
    case Fault::ExpectedCommaOrObjectEnd: return "unexpected " + describe_byte(at, end) + "; expected ',' or '}'";
    case Fault::ExpectedCommaOrArrayEnd: return "unexpected " + describe_byte(at, end) + "; expected ',' or ']'";
    case Fault::TrailingContent: return "unexpected " + describe_byte(at, end) + " after the value";
    case Fault::TooDeep: return "nested deeper than " + std::to_string(max_depth) + " levels";
    case Fault::BadLiteral: return "invalid literal; expected true, false or null";
    case Fault::BadNumber: return "invalid number";
    case Fault::UnterminatedString: return "unterminated string";
    case Fault::ControlCharacter: return "unescaped control character in string";
    case Fault::BadEscape: return "invalid escape in string";
    case Fault::BadUnicodeEscape: return "invalid \\u escape; expected four hex digits";
    case Fault::LoneSurrogate: return "unpaired UTF-16 surrogate in \\u escape";
    case Fault::BadUtf8: return "invalid UTF-8 in string";
    }
    // Reached only for a value outside the enumerators.
    return {};
}

constexpr uint64_t kOnes = 0x0101010101010101ULL;
constexpr uint64_t kHighs = 0x8080808080808080ULL;

// Nonzero exactly when at least one byte of v is zero; the high bits set above the first zero byte
// are not exact, so callers only test the whole word.
constexpr uint64_t zero_bytes(uint64_t v) { return (v - kOnes) & ~v & kHighs; }

// Whether any of the eight bytes is a quote, a backslash, a control
// character or not ASCII; these need a closer look.
bool needs_attention(uint64_t w) {
    // XOR with the quote or backslash repeated in every byte turns matching bytes to zero; the
    // third term flags bytes below 0x20, and the last flags bytes with the high bit set.
    return (zero_bytes(w ^ (kOnes * '"')) | zero_bytes(w ^ (kOnes * '\\')) | ((w - kOnes * 0x20) & ~w & kHighs) |
            (w & kHighs)) != 0;
}

// Skips plain ASCII string content, eight bytes at a time.
const char* skip_plain(const char* p, const char* end) {
    while (end - p >= 8) {
        uint64_t w;
        // memcpy reads the eight bytes with no alignment demand; byte order does not matter, since
        // only whether any byte matches is asked.
        std::memcpy(&w, p, 8);
        if (needs_attention(w)) break;
        p += 8;
    }
    // Finds the exact stopping byte inside a flagged word and handles the last fewer-than-eight
    // bytes.
    while (p != end) {
        const auto b = static_cast<unsigned char>(*p);
        if (b == '"' || b == '\\' || b < 0x20 || b >= 0x80) break;
        ++p;
    }
    return p;
}

// Length of the well-formed UTF-8 sequence at `p`, or 0.
size_t utf8_sequence(const char* p, const char* end) {
    const auto* s = reinterpret_cast<const unsigned char*>(p);
    const size_t left = static_cast<size_t>(end - p);
    auto cont = [&](size_t i) { return i < left && (s[i] & 0xC0) == 0x80; };
    // read_string only calls this at a byte of 0x80 or above, so an ASCII lead byte just falls
    // through to 0.
    const unsigned char b = s[0];
    // 0xC0 and 0xC1 are left out because they could only start overlong two-byte forms;
    // continuation bytes and 0xF5 upward also give 0.
    if (b >= 0xC2 && b <= 0xDF) return cont(1) ? 2 : 0;
    if (b >= 0xE0 && b <= 0xEF) {
        if (!cont(1) || !cont(2)) return 0;
        if (b == 0xE0 && s[1] < 0xA0) return 0;   // overlong
        if (b == 0xED && s[1] >= 0xA0) return 0;  // surrogate
        return 3;
    }
    if (b >= 0xF0 && b <= 0xF4) {
        if (!cont(1) || !cont(2) || !cont(3)) return 0;
        if (b == 0xF0 && s[1] < 0x90) return 0;   // overlong
        if (b == 0xF4 && s[1] >= 0x90) return 0;  // above U+10FFFF
        return 4;
    }
    return 0;
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Four hex digits at `p`, or -1.
long hex4(const char* p, const char* end) {
    // Example: "00e9" gives 233; a non-hex digit or fewer than four bytes left gives -1.
    if (end - p < 4) return -1;
    long value = 0;
    for (int i = 0; i < 4; ++i) {
        const int digit = hex_value(p[i]);
        if (digit < 0) return -1;
        value = value * 16 + digit;
    }
    return value;
}

void append_utf8(std::string& out, uint32_t cp) {
    // The only caller passes code points up to 0x10FFFF and no surrogates; U+00E9 becomes 0xC3
    // 0xA9, and U+1F600 becomes 0xF0 0x9F 0x98 0x80.
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// At the backslash. Appends the decoded character when `out` is given and
// returns the position after the escape, or null with `fault` set.
const char* read_escape(const char* p, const char* end, std::string* out, Fault& fault) {
    // Fewer than two bytes means the input ends right after the backslash.
    if (end - p < 2) {
        fault = Fault::UnterminatedString;
        return nullptr;
    }
    char simple = 0;
    switch (p[1]) {
    case '"': simple = '"'; break;
    case '\\': simple = '\\'; break;
    case '/': simple = '/'; break;
    case 'b': simple = '\b'; break;
    case 'f': simple = '\f'; break;
    case 'n': simple = '\n'; break;
    case 'r': simple = '\r'; break;
    case 't': simple = '\t'; break;
    case 'u': break;
    default: fault = Fault::BadEscape; return nullptr;
    }
    if (simple != 0) {
        if (out != nullptr) *out += simple;
        return p + 2;
    }
    const long unit = hex4(p + 2, end);
    if (unit < 0) {
        fault = Fault::BadUnicodeEscape;
        return nullptr;
    }
    uint32_t cp = static_cast<uint32_t>(unit);
    const char* after = p + 6;
    // A low surrogate may only follow a high one, so one that starts an escape is rejected.
    if (cp >= 0xDC00 && cp <= 0xDFFF) {
        fault = Fault::LoneSurrogate;
        return nullptr;
    }
    if (cp >= 0xD800 && cp <= 0xDBFF) {
        const long low = end - after >= 2 && after[0] == '\\' && after[1] == 'u' ? hex4(after + 2, end) : -1;
        if (low < 0xDC00 || low > 0xDFFF) {
            fault = Fault::LoneSurrogate;
            return nullptr;
        }
        cp = 0x10000 + ((cp - 0xD800) << 10) + (static_cast<uint32_t>(low) - 0xDC00);
        after += 6;
    }
    // With out null, as in a skipped container, the escape is still checked but nothing is
    // written.
    if (out != nullptr) append_utf8(*out, cp);
    return after;
}

}  // namespace

ReadError make_error(std::string_view text, const char* at, Fault fault, size_t max_depth) {
    ReadError error;
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    // at must lie within text, from its first byte up to end.
    error.offset = static_cast<size_t>(at - begin);
    const std::string_view before = text.substr(0, error.offset);
    error.line = 1 + static_cast<size_t>(std::count(before.begin(), before.end(), '\n'));
    const size_t line_start = before.rfind('\n');
    // Example: for "{\n  x" with the fault at x, the offset is 4. One newline comes before it, so
    // the line is 2, and that newline at 1 gives column 4 - 2 + 1 = 3.
    error.column = error.offset - (line_start == std::string_view::npos ? 0 : line_start + 1) + 1;
    error.message = fault_message(fault, at, end, max_depth);
    return error;
}

const char* read_string(const char* p, const char* end, bool decode, std::string& scratch, std::string_view& out,
                        Fault& fault, const char*& at) {
    // p starts at the opening quote; start is the first content byte.
    const char* const start = ++p;
    bool escaped = false;  // from the first escape on, the text is built in `scratch`
    for (;;) {
        const char* plain = skip_plain(p, end);
        // Until the first escape nothing is copied, and the result is a view of the input between
        // the quotes.
        if (escaped && decode) scratch.append(p, plain);
        p = plain;
        if (p == end) {
            fault = Fault::UnterminatedString;
            at = p;
            return nullptr;
        }
        const auto b = static_cast<unsigned char>(*p);
        if (b == '"') break;
        if (b == '\\') {
            // On switching to scratch, the plain text read so far is copied first, so the decoded
            // result stays whole.
            if (!escaped && decode) scratch.assign(start, p);
            escaped = true;
            // Without decode, scratch is never touched and escapes are only checked.
            const char* after = read_escape(p, end, decode ? &scratch : nullptr, fault);
            if (after == nullptr) {
                at = p;
                return nullptr;
            }
            p = after;
        } else if (b < 0x20) {
            fault = Fault::ControlCharacter;
            at = p;
            return nullptr;
        } else {
            const size_t length = utf8_sequence(p, end);
            if (length == 0) {
                fault = Fault::BadUtf8;
                at = p;
                return nullptr;
            }
            if (escaped && decode) scratch.append(p, length);
            p += length;
        }
    }
    // A view into scratch stays valid only until scratch is next changed.
    if (decode) out = escaped ? std::string_view(scratch) : std::string_view(start, static_cast<size_t>(p - start));
    return p + 1;
}

const char* read_number(const char* p, const char* end) {
    auto digit = [&](const char* q) { return q != end && *q >= '0' && *q <= '9'; };
    auto digits = [&](const char* q) {
        while (digit(q)) ++q;
        return q;
    };
    // Follows JSON number syntax: an optional minus, then 0 or a digit run, then an optional
    // fraction and an optional exponent, each needing at least one digit; "-", "1." and "1e+" give
    // null.
    if (p != end && *p == '-') ++p;
    if (!digit(p)) return nullptr;
    // A leading 0 ends the integer part, so "012" stops after the 0 and the caller then finds the
    // 1 out of place.
    p = *p == '0' ? p + 1 : digits(p);
    if (p != end && *p == '.') {
        if (!digit(++p)) return nullptr;
        p = digits(p);
    }
    if (p != end && (*p == 'e' || *p == 'E')) {
        ++p;
        if (p != end && (*p == '+' || *p == '-')) ++p;
        if (!digit(p)) return nullptr;
        p = digits(p);
    }
    // What follows the number is not checked here; the caller judges it.
    return p;
}

}  // namespace detail
}  // namespace tarvintel_core::json_events
