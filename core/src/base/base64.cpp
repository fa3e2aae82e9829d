/*
 * Decodes strict Base64 by checking each four-character group and turning it into up to three
 * bytes, with padding allowed only in the last group.
 */
#include "base/base64.h"

#include <array>
#include <cstdint>

namespace tarvintel_core::base64 {
namespace {

constexpr int kInvalid = -1;

// Maps each byte value to its 6-bit alphabet index; every other byte, '=' included, stays
// kInvalid.
constexpr std::array<int, 256> make_table() {
    std::array<int, 256> table{};
    table.fill(kInvalid);
    constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (size_t i = 0; i < alphabet.size(); ++i) table[static_cast<unsigned char>(alphabet[i])] = static_cast<int>(i);
    return table;
}

constexpr std::array<int, 256> kTable = make_table();

int value_of(char c) { return kTable[static_cast<unsigned char>(c)]; }

}  // namespace

std::optional<std::string> decode(std::string_view text) {
    // Empty text passes this check and decodes to an empty string.
    if (text.size() % 4 != 0) return std::nullopt;
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (size_t at = 0; at < text.size(); at += 4) {
        const std::string_view quad = text.substr(at, 4);
        const bool last = at + 4 == text.size();
        // "TQ=A" counts as unpadded and then fails on its '=', which has no table value.
        const size_t pad = quad[3] != '=' ? 0 : quad[2] != '=' ? 1 : 2;
        if (pad > 0 && !last) return std::nullopt;
        uint32_t bits = 0;
        for (size_t i = 0; i < 4 - pad; ++i) {
            const int v = value_of(quad[i]);
            if (v == kInvalid) return std::nullopt;
            bits = (bits << 6) | static_cast<uint32_t>(v);
        }
        bits <<= 6 * pad;
        // The bits the padding leaves unused must be zero.
        if ((pad == 1 && (bits & 0xFF) != 0) || (pad == 2 && (bits & 0xFFFF) != 0)) return std::nullopt;
        // For "TQ==", the values 19 and 16 give 0x4D0, which is shifted by 12 to 0x4D0000; the low
        // 16 bits are zero, so one byte, 0x4D ("M"), is written.
        out.push_back(static_cast<char>((bits >> 16) & 0xFF));
        if (pad < 2) out.push_back(static_cast<char>((bits >> 8) & 0xFF));
        if (pad < 1) out.push_back(static_cast<char>(bits & 0xFF));
    }
    return out;
}

}  // namespace tarvintel_core::base64
