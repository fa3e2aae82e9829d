/*
 * Inflates one gzip member with zlib, giving it all input at once and draining output through a 32
 * KiB stack buffer; the trailer's size is used only to presize the result.
 */
#include "base/gzip.h"

#include <zlib.h>

#include <limits>

namespace tarvintel_core {
namespace {

constexpr size_t kChunk = 32 * 1024;

CoreError zlib_error(const z_stream& stream, int code) {
    if (stream.msg != nullptr) return CoreError::io(std::string("gzip: ") + stream.msg);
    return CoreError::io("gzip: " + std::string(zError(code)));
}

}  // namespace

size_t gzip_announced_size(std::string_view compressed) {
    // Under 18 bytes there is no room for the 10-byte header plus the 8-byte trailer; the
    // trailer's last four bytes hold the size, little-endian.
    if (compressed.size() < 18) return 0;
    const auto* end = reinterpret_cast<const unsigned char*>(compressed.data() + compressed.size());
    return static_cast<size_t>(end[-4]) | static_cast<size_t>(end[-3]) << 8 | static_cast<size_t>(end[-2]) << 16 |
           static_cast<size_t>(end[-1]) << 24;
}

Result<std::string> gunzip(std::string_view compressed) {
    // avail_in is a uInt, so larger input is refused rather than cut short.
    if (compressed.size() > std::numeric_limits<uInt>::max()) return CoreError::io("gzip: input too large");
    z_stream stream{};
    // 16 + MAX_WBITS makes zlib expect a gzip wrapper, not a zlib one.
    if (const int rc = inflateInit2(&stream, 16 + MAX_WBITS); rc != Z_OK) return zlib_error(stream, rc);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
    stream.avail_in = static_cast<uInt>(compressed.size());

    std::string out;
    out.reserve(gzip_announced_size(compressed));
    unsigned char buffer[kChunk];
    int rc = Z_OK;
    // zlib returns Z_STREAM_END only after checking the trailer; bytes after the first member stay
    // unread.
    while (rc != Z_STREAM_END) {
        stream.next_out = buffer;
        stream.avail_out = kChunk;
        rc = inflate(&stream, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) {
            // Z_BUF_ERROR here means the input ended before the member did.
            CoreError error =
                rc == Z_BUF_ERROR ? CoreError::io("gzip: unexpected end of compressed data") : zlib_error(stream, rc);
            inflateEnd(&stream);
            return error;
        }
        out.append(reinterpret_cast<const char*>(buffer), kChunk - stream.avail_out);
    }
    inflateEnd(&stream);
    return out;
}

}  // namespace tarvintel_core
