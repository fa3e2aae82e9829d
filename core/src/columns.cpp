#include "columns.h"

#include <array>

namespace tarvintel_core::columns {
namespace {

constexpr std::array<bool, 256> kColumnSpace = [] {
    std::array<bool, 256> table{};
    for (unsigned char c : {' ', '\t', '\n', '\f', '\r'}) table[c] = true;
    return table;
}();

}  // namespace

bool is_column_space(char c) { return kColumnSpace[static_cast<unsigned char>(c)]; }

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

std::vector<std::string_view> split_all(std::string_view line) {
    std::vector<std::string_view> words(line.size() / 2 + 1);
    words.resize(split(line, words.data(), words.size()));
    return words;
}

}  // namespace tarvintel_core::columns
