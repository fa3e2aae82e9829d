/*
 * Splits a line of device output into words at ASCII blank, tab, line feed, form feed and carriage
 * return, and writes at most `max` views into a caller's array; vertical tab is not a separator
 * here. The SSE2 build and the byte loop return the same words, and split_all sizes its array so
 * that no word is lost.
 */
#include "columns.h"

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
// Sixteen bytes at a time: a bit mask of the separators, then the word
// boundaries from its bit transitions. Column boundaries in device output are
// irregular, and a byte loop pays a mispredicted branch at each of them.
size_t split(std::string_view line, std::string_view* out, size_t max) {
    const __m128i blank = _mm_set1_epi8(' '), tab = _mm_set1_epi8('\t'), lf = _mm_set1_epi8('\n'),
                  ff = _mm_set1_epi8('\f'), cr = _mm_set1_epi8('\r');
    size_t count = 0;
    if (max == 0) return 0;
    size_t word_start = 0;
    bool inside = false;  // a word runs on from the previous block
    for (size_t base = 0; base < line.size(); base += 16) {
        const size_t n = std::min<size_t>(16, line.size() - base);
        alignas(16) char block[16];
        const char* p = line.data() + base;
        if (n < 16) {
            // A short tail is copied into a padded block so that the 16-byte load stays inside the
            // line; the padding is non-space, and `valid` masks it off anyway.
            std::memset(block, 'x', sizeof block);
            std::memcpy(block, p, n);
            p = block;
        }
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i space = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, blank), _mm_cmpeq_epi8(bytes, tab)),
                                           _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, lf), _mm_cmpeq_epi8(bytes, ff)),
                                                        _mm_cmpeq_epi8(bytes, cr)));
        const uint32_t valid = (uint32_t{1} << n) - 1;
        const uint32_t word = ~static_cast<uint32_t>(_mm_movemask_epi8(space)) & valid;
        // Bit k of `before` says byte k-1 is in a word, with bit 0 carried in from the previous
        // block. Example: "ab c" gives word 1011 and before 10110, so there are starts at bits 0
        // and 3 and an end at bit 2; "ab" is emitted and "c" stays open.
        const uint32_t before = (word << 1) | (inside ? 1u : 0u);
        const uint32_t starts = word & ~before;
        uint32_t edges = starts | (~word & before & valid);
        while (edges != 0) {
            const auto k = static_cast<size_t>(__builtin_ctz(edges));
            edges &= edges - 1;
            // Edges are taken in ascending bit order, so a word's start is always recorded before
            // its end.
            if ((starts >> k) & 1) {
                word_start = base + k;
                continue;
            }
            out[count++] = line.substr(word_start, base + k - word_start);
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
    // A line of n bytes holds at most (n+1)/2 words, so n/2+1 slots always suffice; for example,
    // "a b c" has 3 words in 5 bytes.
    std::vector<std::string_view> words(line.size() / 2 + 1);
    words.resize(split(line, words.data(), words.size()));
    return words;
}

}  // namespace tarvintel_core::columns
