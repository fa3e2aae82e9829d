/*
 * Turns raw output chunks into capped lines. push_bytes joins the leftover bytes of a cut
 * character with the new chunk, decodes them, and splits the text at each LF through the
 * CappedLine partial. Finished lines go into a deque that is trimmed from the front to max_lines_.
 */
#include "terminal/buffer.h"

#include "terminal/output_decode.h"

namespace tarvintel_core {

TerminalBuffer::TerminalBuffer(size_t max_lines) : max_lines_(max_lines) {}

std::vector<std::string> TerminalBuffer::push_bytes(std::string_view bytes) {
    // Bytes held back from the last chunk go first, so a character split across two chunks is
    // decoded whole.
    pending_.append(bytes);
    std::vector<std::string> completed;
    if (pending_.empty()) return completed;
    terminal::DecodedOutput decoded = terminal::decode_output(pending_);
    pending_ = std::move(decoded.leftover);

    std::string_view rest = decoded.text;
    // Each LF finishes the partial line, and CappedLine drops a CR just before it. Example:
    // partial "ab" and text "c\r\nd\n" give "abc" and "d" and leave the partial empty.
    for (size_t lf = rest.find('\n'); lf != std::string_view::npos; lf = rest.find('\n')) {
        partial_.append(rest.substr(0, lf));
        completed.push_back(partial_.take_line());
        rest.remove_prefix(lf + 1);
    }
    partial_.append(rest);

    // The returned copies include lines that drop_oldest removes at once when one chunk completes
    // more than max_lines_ lines.
    for (const auto& line : completed) lines_.push_back(line);
    drop_oldest();
    return completed;
}

void TerminalBuffer::push_line(std::string line) {
    // Unfinished output becomes a line of its own before the pushed line; it is not joined to it.
    if (!partial_.empty()) lines_.push_back(partial_.text());
    partial_.clear();
    lines_.push_back(terminal::capped_line(std::move(line)));
    drop_oldest();
}

void TerminalBuffer::clear() {
    lines_.clear();
    partial_.clear();
    pending_.clear();
}

std::vector<std::string> TerminalBuffer::lines() const { return {lines_.begin(), lines_.end()}; }

std::vector<std::string> TerminalBuffer::lines_from(size_t first) const {
    if (first >= lines_.size()) return {};
    return {lines_.begin() + static_cast<std::ptrdiff_t>(first), lines_.end()};
}

void TerminalBuffer::drop_oldest() {
    while (lines_.size() > max_lines_) lines_.pop_front();
}

namespace terminal {

std::vector<std::string> command_echo(std::string_view command) {
    std::string rule;
    for (int i = 0; i < 40; ++i) rule += "\u2500";
    return {rule, "\u276F " + std::string(command)};
}

}  // namespace terminal

}  // namespace tarvintel_core
