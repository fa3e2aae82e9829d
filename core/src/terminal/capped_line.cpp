/*
 * Bounds stored output lines. capped_line cuts a whole line at once. CappedLine builds a line
 * piece by piece: once it overflows it keeps kMaxKeptBytes and only counts the rest in dropped_,
 * and text() adds the cut mark for that count.
 */
#include "terminal/capped_line.h"

#include "base/text.h"

namespace tarvintel_core::terminal {
namespace {

// Room for the longest mark: twenty digits and the text around them.
constexpr size_t kMarkRoom = 64;
// 32768 - 64 = 32704 bytes of a cut line are kept, so the line and its mark stay within
// kMaxLineBytes.
constexpr size_t kMaxKeptBytes = kMaxLineBytes - kMarkRoom;

}  // namespace

std::string cut_mark(uint64_t dropped_bytes) { return "…（已略去 " + std::to_string(dropped_bytes) + " 字节）"; }

std::string capped_line(std::string line) {
    if (line.size() <= kMaxLineBytes) return line;
    const size_t kept = text::utf8_prefix(line, kMaxKeptBytes).size();
    // Example: a 40000-byte ASCII line keeps 32704 bytes and its mark reports 7296.
    const uint64_t dropped = line.size() - kept;
    line.resize(kept);
    return line + cut_mark(dropped);
}

void CappedLine::append(std::string_view text) {
    if (text.empty()) return;
    // A CR held from the last piece did not end the line after all, so it is kept now. An empty
    // piece returns earlier and leaves the CR held.
    if (cr_held_) add("\r");
    cr_held_ = text.back() == '\r';
    if (cr_held_) text.remove_suffix(1);
    add(text);
}

void CappedLine::add(std::string_view text) {
    if (dropped_ > 0) {
        dropped_ += text.size();
        return;
    }
    if (kept_.size() + text.size() <= kMaxLineBytes) {
        kept_.append(text);
        return;
    }
    // The line outgrows the cap: keep room for the mark.
    const uint64_t total = kept_.size() + text.size();
    // Fitting pieces can fill kept_ up to kMaxLineBytes, so it is cut back to make room for the
    // mark. Example: kept_ 32760 plus 10 bytes gives kept_ 32704 and dropped 66; kept_ 32000 plus
    // 1000 keeps 704 more and drops 296.
    if (kept_.size() > kMaxKeptBytes) kept_.resize(text::utf8_prefix(kept_, kMaxKeptBytes).size());
    else kept_.append(text::utf8_prefix(text, kMaxKeptBytes - kept_.size()));
    dropped_ = total - kept_.size();
}

std::string CappedLine::text() const { return dropped_ == 0 ? kept_ : kept_ + cut_mark(dropped_); }

std::string CappedLine::take_line() {
    std::string line = text();
    clear();
    return line;
}

void CappedLine::clear() {
    kept_.clear();
    dropped_ = 0;
    cr_held_ = false;
}

}  // namespace tarvintel_core::terminal
