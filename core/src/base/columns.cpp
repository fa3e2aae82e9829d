#include "base/columns.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tarvintel_core::columns {
namespace {

constexpr std::array<bool, 256> kColumnSpace = [] {
    std::array<bool, 256> table{};
    for (unsigned char c : {' ', '\t', '\n', '\f', '\r'}) table[c] = true;
    return table;
}();

}  // namespace

bool is_column_space(char c) { return kColumnSpace[static_cast<unsigned char>(c)]; }

#if defined(__SSE2__)
namespace {

constexpr size_t kChunk = 64;

// Bit i set when p[i] is a column separator, for the first `n` bytes (at most
// 64). Only a last block shorter than sixteen bytes is copied.
uint64_t separator_bits(const char* p, size_t n) {
    const __m128i blank = _mm_set1_epi8(' '), tab = _mm_set1_epi8('\t'), lf = _mm_set1_epi8('\n'),
                  ff = _mm_set1_epi8('\f'), cr = _mm_set1_epi8('\r');
    uint64_t bits = 0;
    for (size_t offset = 0; offset < n; offset += 16) {
        const size_t size = std::min<size_t>(16, n - offset);
        alignas(16) char block[16];
        const char* q = p + offset;
        if (size < 16) {
            std::memset(block, 'x', sizeof block);
            std::memcpy(block, q, size);
            q = block;
        }
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
        const __m128i space =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, blank), _mm_cmpeq_epi8(bytes, tab)),
                         _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, lf), _mm_cmpeq_epi8(bytes, ff)),
                                      _mm_cmpeq_epi8(bytes, cr)));
        bits |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(space))) << offset;
    }
    return bits;
}

}  // namespace

// Sixty-four bytes at a time: a bit mask of the separators, then the word
// boundaries from its bit transitions. Column boundaries in device output are
// irregular, and a byte loop pays a mispredicted branch at each of them; one
// mask per 64 bytes keeps it to about one per line.
size_t split(std::string_view line, std::string_view* out, size_t max) {
    size_t count = 0;
    if (max == 0) return 0;
    size_t word_start = 0;
    bool inside = false;  // a word runs on from the previous chunk
    for (size_t base = 0; base < line.size(); base += kChunk) {
        const size_t n = std::min(kChunk, line.size() - base);
        const uint64_t valid = n == kChunk ? ~uint64_t{0} : (uint64_t{1} << n) - 1;
        const uint64_t word = ~separator_bits(line.data() + base, n) & valid;
        const uint64_t before = (word << 1) | (inside ? 1u : 0u);
        uint64_t starts = word & ~before;
        uint64_t ends = ~word & before & valid;
        // Starts and ends alternate; a word carried in from the previous
        // chunk ends first, a start without an end runs on into the next.
        if (inside && ends != 0) {
            out[count++] = line.substr(word_start, base + static_cast<size_t>(__builtin_ctzll(ends)) - word_start);
            if (count == max) return count;
            ends &= ends - 1;
        }
        while (starts != 0) {
            const size_t start = base + static_cast<size_t>(__builtin_ctzll(starts));
            starts &= starts - 1;
            if (ends == 0) {
                word_start = start;
                break;
            }
            const size_t end = base + static_cast<size_t>(__builtin_ctzll(ends));
            ends &= ends - 1;
            out[count++] = line.substr(start, end - start);
            if (count == max) return count;
        }
        inside = (word >> (n - 1)) & 1;
    }
    if (inside) out[count++] = line.substr(word_start);  // count < max here
    return count;
}
#else
size_t split(std::string_view line, std::string_view* out, size_t max) {
    size_t count = 0;
    size_t i = 0;
    while (count < max) {
        while (i < line.size() && is_column_space(line[i])) ++i;
        if (i == line.size()) break;
        const size_t start = i;
        while (i < line.size() && !is_column_space(line[i])) ++i;
        out[count++] = line.substr(start, i - start);
    }
    return count;
}

#endif

std::vector<std::string_view> split_all(std::string_view line) {
    std::vector<std::string_view> words(line.size() / 2 + 1);
    words.resize(split(line, words.data(), words.size()));
    return words;
}

}  // namespace tarvintel_core::columns
