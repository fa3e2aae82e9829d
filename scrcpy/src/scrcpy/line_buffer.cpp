/*
 * Keeps a bounded, locked window of output lines. push appends and trims the front, and take_new
 * uses the running count total_ with read_mark_ to find which held lines are still unread.
 */
#include "scrcpy/line_buffer.h"

namespace scrcpy::process {

void LineBuffer::push(std::string line) {
    std::lock_guard guard(lock_);
    lines_.push_back(std::move(line));
    ++total_;
    while (lines_.size() > kMaxLines) lines_.pop_front();
}

std::vector<std::string> LineBuffer::take_new() {
    std::lock_guard guard(lock_);
    // oldest is the count of lines dropped so far. For example, 2500 pushed with 2000 held gives
    // 500; a mark of 1200 then skips 700. A mark below oldest (lines dropped unread) skips
    // nothing.
    const uint64_t oldest = total_ - lines_.size();
    const uint64_t skip = read_mark_ >= oldest ? read_mark_ - oldest : 0;
    std::vector<std::string> fresh;
    fresh.reserve(lines_.size() - static_cast<size_t>(skip));
    for (auto it = lines_.begin() + static_cast<std::ptrdiff_t>(skip); it != lines_.end(); ++it) fresh.push_back(*it);
    // The mark moves to everything pushed so far, including any lines that were dropped before
    // they were read.
    read_mark_ = total_;
    return fresh;
}

std::vector<std::string> LineBuffer::all() const {
    std::lock_guard guard(lock_);
    return {lines_.begin(), lines_.end()};
}

uint64_t LineBuffer::total() const {
    std::lock_guard guard(lock_);
    return total_;
}

}  // namespace scrcpy::process
