/*
 * Decodes shell output bytes into UTF-8 text for the terminal buffer. Valid UTF-8 passes through,
 * and a UTF-8 character cut off at the chunk's end is held back. Otherwise a byte-order mark picks
 * UTF-8 or UTF-16, with GB18030 as the fallback, and iconv converts the bytes, putting U+FFFD for
 * bad input.
 */
#include "terminal/output_decode.h"

#include <iconv.h>

#include <cerrno>

#include "base/text.h"

namespace tarvintel_core::terminal {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Gives the sequence length from the lead byte as the UTF-8 standard defines it. It is 0 for
// ASCII, for continuation bytes and for lead bytes that never start a valid sequence.
size_t utf8_sequence_length(unsigned char lead) {
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

// Whether `tail` (1 to 3 bytes) is the valid beginning of one UTF-8 character.
bool is_utf8_beginning(std::string_view tail) {
    const auto lead = static_cast<unsigned char>(tail[0]);
    const size_t length = utf8_sequence_length(lead);
    // The tail must be shorter than its sequence, so neither an ASCII lead (length 0) nor a
    // complete character counts as a cut-off beginning.
    if (length <= tail.size()) return false;
    for (size_t k = 1; k < tail.size(); ++k) {
        const auto c = static_cast<unsigned char>(tail[k]);
        unsigned char lo = 0x80, hi = 0xBF;
        // These second-byte limits come from the UTF-8 standard and rule out overlong forms,
        // surrogates and code points above U+10FFFF.
        if (k == 1 && lead == 0xE0) lo = 0xA0;
        if (k == 1 && lead == 0xED) hi = 0x9F;
        if (k == 1 && lead == 0xF0) lo = 0x90;
        if (k == 1 && lead == 0xF4) hi = 0x8F;
        if (c < lo || c > hi) return false;
    }
    return true;
}

// The length of the cut-off UTF-8 tail when everything before it is valid,
// 0 when there is none.
size_t utf8_cut_tail(std::string_view bytes) {
    // Shortest tails are tried first. Example: "ab" followed by the first two bytes of a
    // three-byte character gives 2: the last byte alone is no lead, while the two bytes are a
    // valid start and "ab" is valid.
    for (size_t tail = 1; tail <= 3 && tail <= bytes.size(); ++tail) {
        const std::string_view end = bytes.substr(bytes.size() - tail);
        if (is_utf8_beginning(end) && text::is_valid_utf8(bytes.substr(0, bytes.size() - tail))) return tail;
    }
    return 0;
}

class Iconv {
public:
    explicit Iconv(const char* from) : handle_(::iconv_open("UTF-8", from)) {}
    ~Iconv() {
        if (ok()) ::iconv_close(handle_);
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;
    // iconv_open reports failure as (iconv_t)-1, so the destructor closes only a handle that was
    // opened.
    bool ok() const { return handle_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return handle_; }

private:
    iconv_t handle_;
};

// Decodes with iconv; an invalid sequence becomes U+FFFD and decoding goes
// on `unit` bytes later. An incomplete character at the very end is left
// undecoded and returned as the leftover.
DecodedOutput decode_with_iconv(const char* encoding, std::string_view bytes, size_t unit) {
    DecodedOutput result;
    Iconv converter(encoding);
    if (!converter.ok()) {
        // Without a converter for the encoding, the bytes are still shown, decoded leniently as
        // UTF-8.
        result.text = text::lenient_utf8(bytes);
        return result;
    }
    result.text.reserve(bytes.size() * 2);
    // iconv's POSIX signature takes char**, but it only reads the input.
    char* in = const_cast<char*>(bytes.data());
    size_t in_left = bytes.size();
    char buffer[4096];
    while (in_left > 0) {
        char* out = buffer;
        size_t out_left = sizeof buffer;
        const size_t rc = ::iconv(converter.get(), &in, &in_left, &out, &out_left);
        // errno is taken before append, which may allocate and change it.
        const int error = rc == static_cast<size_t>(-1) ? errno : 0;
        result.text.append(buffer, static_cast<size_t>(out - buffer));
        // E2BIG only means the 4096-byte buffer filled up; it has been emptied into text, so
        // conversion goes on.
        if (error == E2BIG || error == 0) continue;
        if (error == EINVAL) {
            // Example: five UTF-16LE bytes holding two ordinary characters convert four bytes and
            // leave the fifth as the leftover.
            result.leftover.assign(in, in_left);
            break;
        }
        result.text.append(kReplacement);
        // Any other error skips one unit, or whatever is left when that is less.
        const size_t skip = in_left < unit ? in_left : unit;
        in += skip;
        in_left -= skip;
    }
    return result;
}

bool starts_with_bytes(std::string_view bytes, std::string_view mark) {
    return bytes.size() >= mark.size() && bytes.substr(0, mark.size()) == mark;
}

}  // namespace

DecodedOutput decode_output(std::string_view bytes) {
    // A valid UTF-8 chunk, byte-order mark included, comes back unchanged, so the mark checks
    // below only see text that failed this test.
    if (text::is_valid_utf8(bytes)) return {std::string(bytes), {}};
    if (const size_t tail = utf8_cut_tail(bytes); tail > 0) {
        return {std::string(bytes.substr(0, bytes.size() - tail)), std::string(bytes.substr(bytes.size() - tail))};
    }
    // Invalid text after a UTF-8 byte-order mark is decoded leniently without the mark, not as
    // GB18030.
    if (starts_with_bytes(bytes, "\xEF\xBB\xBF")) return {text::lenient_utf8(bytes.substr(3)), {}};
    if (starts_with_bytes(bytes, "\xFF\xFE")) return decode_with_iconv("UTF-16LE", bytes.substr(2), 2);
    if (starts_with_bytes(bytes, "\xFE\xFF")) return decode_with_iconv("UTF-16BE", bytes.substr(2), 2);
    return decode_with_iconv("GB18030", bytes, 1);
}

}  // namespace tarvintel_core::terminal
