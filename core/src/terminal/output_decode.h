#pragma once

#include <string>
#include <string_view>

namespace tarvintel_core::terminal {

// Text decoded from a chunk of shell output, and the bytes at its end that
// start a character the chunk cut off (to be decoded with the next chunk).
struct DecodedOutput {
    std::string text;
    std::string leftover;
};

// Valid UTF-8 stays as it is (a cut-off last character becomes the
// leftover). Anything else is decoded by its byte-order mark as UTF-8 or
// UTF-16, else as GBK (GB18030); malformed sequences become U+FFFD. A GBK or
// UTF-16 character cut off at the end is kept as the leftover too.
DecodedOutput decode_output(std::string_view bytes);

}  // namespace tarvintel_core::terminal
