#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/result.h"

// The built-in command-completion library and the rule that picks offers
// from it for a partly typed command line.
namespace tarvintel_core::specs {

struct SpecOption {
    std::vector<std::string> names;  // never empty
    std::string description;
};

struct SpecNode {
    std::string name;
    std::string description;
    std::vector<SpecNode> subcommands;
    std::vector<SpecOption> options;

    bool operator==(const SpecNode&) const = default;
};

inline bool operator==(const SpecOption& a, const SpecOption& b) {
    return a.names == b.names && a.description == b.description;
}

// Command name to its specification.
using SpecLibrary = std::unordered_map<std::string, SpecNode>;

struct CompletionSuggestion {
    std::string text;
    std::string description;

    bool operator==(const CompletionSuggestion&) const = default;
};

inline constexpr size_t kMaxSuggestions = 20;

// The library embedded in the program, built on the first successful call
// and shared by every later one. Blocks for the first build: call it off
// the UI thread. Safe from any thread.
Result<const SpecLibrary*> builtin_library();

// At most 20 offers for `line`: command names for the first word, then
// subcommands or (after "-") options of the command path typed so far.
std::vector<CompletionSuggestion> complete(const SpecLibrary& library, std::string_view line);

// Reads a library document: one JSON object of command name to node.
Result<SpecLibrary> parse_library(std::string_view json_text);

}  // namespace tarvintel_core::specs
