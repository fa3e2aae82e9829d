#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/capped_line.h"

namespace tarvintel_core {

// The decoded lines of a terminal tab's output: the newest complete lines,
// the line still being written, and undecoded bytes of a character that a
// chunk cut off. Every line, the one being written included, holds at most
// terminal::kMaxLineBytes: a longer one keeps its beginning and the cut mark.
// Not thread-safe; the owner serialises all calls.
class TerminalBuffer {
public:
    static constexpr size_t kDefaultMaxLines = 5000;

    explicit TerminalBuffer(size_t max_lines = kDefaultMaxLines);

    // Decodes the bytes and returns the lines they completed, oldest first
    // (also those dropped again at once by the line cap).
    std::vector<std::string> push_bytes(std::string_view bytes);
    // Adds one whole line, completing the partial line first.
    void push_line(std::string line);
    void clear();

    std::vector<std::string> lines() const;
    // The held lines from the `first`-th on (none when there are fewer).
    std::vector<std::string> lines_from(size_t first) const;
    size_t line_count() const { return lines_.size(); }
    std::string partial_line() const { return partial_.text(); }
    bool has_partial_line() const { return !partial_.empty(); }
    const std::string& pending() const { return pending_; }
    size_t max_lines() const { return max_lines_; }

private:
    void drop_oldest();

    std::deque<std::string> lines_;
    terminal::CappedLine partial_;
    std::string pending_;
    size_t max_lines_;
};

namespace terminal {

// The two lines shown before a command that a tab sends: a rule of forty
// U+2500 and "❯ " followed by the command.
std::vector<std::string> command_echo(std::string_view command);

}  // namespace terminal

}  // namespace tarvintel_core
