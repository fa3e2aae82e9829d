#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tarvintel_core::terminal {

// The most bytes one stored output line takes, the mark of a cut included.
// A line longer than that keeps its beginning; the view shows no more than a
// window's width of it anyway.
inline constexpr size_t kMaxLineBytes = 32 * 1024;

// "…（已略去 N 字节）": written after the kept beginning of a cut line.
std::string cut_mark(uint64_t dropped_bytes);

// The line itself when it fits in kMaxLineBytes, else its beginning and the
// cut mark.
std::string capped_line(std::string line);

// A line that arrives piece by piece. It keeps its beginning up to the cap
// and from then on only counts the bytes, so a line of any length takes
// bounded memory and each piece costs only its own length. A carriage return
// at the end is held back until more follows: CR LF ends a terminal's lines.
class CappedLine {
public:
    // `text` is valid UTF-8; a cut never splits one of its characters.
    void append(std::string_view text);
    bool empty() const { return kept_.empty() && dropped_ == 0 && !cr_held_; }
    // The line so far, without a final carriage return, with the cut mark
    // when something was dropped.
    std::string text() const;
    // text(), and the line is empty afterwards.
    std::string take_line();
    void clear();

private:
    void add(std::string_view text);

    std::string kept_;
    uint64_t dropped_ = 0;
    bool cr_held_ = false;
};

}  // namespace tarvintel_core::terminal
