/*
 * Offers completions for a typed command line from a spec library. The line is split at Unicode
 * White_Space, the first word picks a command and later words walk its subcommands. The last
 * partial word is matched as a prefix against subcommand names or, when it starts with a dash,
 * against option names. Candidates are sorted by text and capped before any string is copied.
 */
#include <algorithm>

#include "completion/library.h"

namespace tarvintel_core::specs {
namespace {

// Length of the Unicode White_Space character that starts `s`, or 0.
size_t white_space_length(std::string_view s) {
    if (s.empty()) return 0;
    const auto b0 = static_cast<unsigned char>(s[0]);
    // Space and the ASCII controls tab through carriage return take one byte. Lead bytes below
    // 0xC2 start no white-space character, and only C2, E1, E2 and E3 lead sequences that can be
    // one.
    if (b0 == ' ' || (b0 >= 0x09 && b0 <= 0x0D)) return 1;
    if (b0 < 0xC2) return 0;
    // Bytes past the end read as 0, which matches no continuation byte, so a cut sequence is not
    // white space.
    const auto b = [&](size_t i) { return i < s.size() ? static_cast<unsigned char>(s[i]) : 0; };
    if (b0 == 0xC2) return b(1) == 0x85 || b(1) == 0xA0 ? 2 : 0;  // U+0085, U+00A0
    if (b0 == 0xE1) return b(1) == 0x9A && b(2) == 0x80 ? 3 : 0;  // U+1680
    if (b0 == 0xE3) return b(1) == 0x80 && b(2) == 0x80 ? 3 : 0;  // U+3000
    if (b0 != 0xE2) return 0;
    if (b(1) == 0x80) {
        const unsigned char c = b(2);
        if ((c >= 0x80 && c <= 0x8A) || c == 0xA8 || c == 0xA9 || c == 0xAF)
            return 3;  // U+2000..200A, 2028, 2029, 202F
        return 0;
    }
    return b(1) == 0x81 && b(2) == 0x9F ? 3 : 0;  // U+205F
}

size_t white_space_at_end(std::string_view s) {
    // Tries suffixes of one, two and three bytes. For example, "ls\xC2\xA0" fails at one byte,
    // because 0xA0 leads nothing, and matches U+00A0 at two.
    for (size_t length = 1; length <= 3 && length <= s.size(); ++length) {
        if (white_space_length(s.substr(s.size() - length)) == length) return length;
    }
    return 0;
}

std::vector<std::string_view> split_words(std::string_view s) {
    std::vector<std::string_view> words;
    size_t start = 0;
    size_t i = 0;
    while (i < s.size()) {
        if (const size_t ws = white_space_length(s.substr(i)); ws > 0) {
            if (i > start) words.push_back(s.substr(start, i - start));
            i += ws;
            start = i;
        } else {
            ++i;
        }
    }
    if (i > start) words.push_back(s.substr(start, i - start));
    return words;
}

bool has_prefix(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

// Candidates are gathered as views and copied only once they made the cut.
struct Candidate {
    std::string_view text;
    std::string_view description;
};

std::vector<CompletionSuggestion> sorted_first(std::vector<Candidate> candidates) {
    // stable_sort keeps the library order for equal texts, and only the first kMaxSuggestions
    // after sorting are copied into strings.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.text < b.text; });
    if (candidates.size() > kMaxSuggestions) candidates.resize(kMaxSuggestions);
    std::vector<CompletionSuggestion> offers;
    offers.reserve(candidates.size());
    for (const auto& c : candidates) offers.push_back({std::string(c.text), std::string(c.description)});
    return offers;
}

std::vector<CompletionSuggestion> command_names(const SpecLibrary& library, std::string_view prefix) {
    std::vector<Candidate> candidates;
    for (const auto& command : library.commands()) {
        if (has_prefix(command.name, prefix)) candidates.push_back({command.name, command.description});
    }
    return sorted_first(std::move(candidates));
}

const SpecNode* walk(const SpecLibrary& library, const std::vector<std::string_view>& path) {
    const SpecNode* node = library.find(path.front());
    if (node == nullptr) return nullptr;
    for (size_t i = 1; i < path.size(); ++i) {
        // A word equal to the current node's own name leaves the walk at that node.
        if (path[i] == node->name) continue;
        const auto& subs = node->subcommands;
        const auto next = std::find_if(subs.begin(), subs.end(), [&](const SpecNode& s) { return s.name == path[i]; });
        if (next == subs.end()) return nullptr;
        node = &*next;
    }
    return node;
}

std::vector<CompletionSuggestion> offers_at(const SpecNode& node, std::string_view prefix) {
    std::vector<Candidate> candidates;
    if (has_prefix(prefix, "-")) {
        for (const auto& option : node.options) {
            for (const auto& name : option.names) {
                if (has_prefix(name, prefix)) candidates.push_back({name, option.description});
            }
        }
    } else {
        for (const auto& sub : node.subcommands) {
            if (has_prefix(sub.name, prefix)) candidates.push_back({sub.name, sub.description});
        }
    }
    return sorted_first(std::move(candidates));
}

}  // namespace

std::vector<CompletionSuggestion> complete(const SpecLibrary& library, std::string_view line) {
    while (const size_t ws = white_space_length(line)) line.remove_prefix(ws);
    const bool ends_with_space = white_space_at_end(line) > 0;
    std::vector<std::string_view> words = split_words(line);

    // With one word or none and no trailing space, the word is still the command being typed: "gi"
    // lists commands starting with "gi", while "git " goes on to git's subcommands.
    if (words.size() < 2 && !ends_with_space) {
        return command_names(library, words.empty() ? std::string_view() : words.front());
    }
    std::string_view prefix;
    // Without a trailing space the last word is the partial prefix, so "git com" walks [git] and
    // matches "com". Either way `words` is not empty here, because a line that still ends in white
    // space after the leading trim holds at least one word.
    if (!ends_with_space) {
        prefix = words.back();
        words.pop_back();
    }
    const SpecNode* node = walk(library, words);
    if (node == nullptr) return {};
    return offers_at(*node, prefix);
}

}  // namespace tarvintel_core::specs
