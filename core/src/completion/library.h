#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <string_view>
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

// Command name to its specification; never changed once built and safe to
// read from any thread.
//
// It stands on a library image (see image.h): loading one only indexes its
// commands, and a command's node is copied out of the image the first time
// it is asked for. Reading the built-in library thus touches little memory
// beyond the image linked into the program.
class SpecLibrary {
public:
    struct Command {
        std::string_view name;
        std::string_view description;  // of the command's node
    };

    SpecLibrary();
    SpecLibrary(SpecLibrary&&) noexcept;
    SpecLibrary& operator=(SpecLibrary&&) noexcept;
    ~SpecLibrary();

    // Checks the whole image and indexes it; `image` must outlive the library.
    static Result<SpecLibrary> from_image(std::string_view image);
    static Result<SpecLibrary> from_owned_image(std::string image);

    size_t size() const { return commands_.size(); }
    bool empty() const { return commands_.empty(); }
    size_t count(std::string_view name) const { return find(name) != nullptr ? 1 : 0; }

    // Every command, sorted by name (bytes), without reading its node.
    const std::vector<Command>& commands() const { return commands_; }

    // The node of the command `name`, or null.
    const SpecNode* find(std::string_view name) const;
    // As find; throws std::out_of_range when there is no such command.
    const SpecNode& at(std::string_view name) const;

    // Same commands with equal nodes.
    bool operator==(const SpecLibrary& other) const;

private:
    bool index(std::string_view image);
    const SpecNode& node(size_t index) const;

    std::unique_ptr<const std::string> owned_;  // the image, when the library holds it
    std::string_view image_;
    std::vector<Command> commands_;
    std::vector<size_t> node_offsets_;                       // where each command's node starts in the image
    std::unique_ptr<std::atomic<const SpecNode*>[]> nodes_;  // copied out on first use
};

struct CompletionSuggestion {
    std::string text;
    std::string description;

    bool operator==(const CompletionSuggestion&) const = default;
};

inline constexpr size_t kMaxSuggestions = 20;

// The library embedded in the program, built on the first successful call
// and shared by every later one. Safe from any thread.
Result<const SpecLibrary*> builtin_library();

// At most 20 offers for `line`: command names for the first word, then
// subcommands or (after "-") options of the command path typed so far.
std::vector<CompletionSuggestion> complete(const SpecLibrary& library, std::string_view line);

// Reads a library document: one JSON object of command name to node.
Result<SpecLibrary> parse_library(std::string_view json_text);

}  // namespace tarvintel_core::specs
