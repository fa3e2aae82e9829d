#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace scrcpy::process {

// The last output lines of one child, shared by its handle and its two
// reader threads. Every member takes the one lock for its own short step.
class LineBuffer {
public:
    static constexpr size_t kMaxLines = 2000;

    // Appends at the back and drops from the front beyond kMaxLines.
    void push(std::string line);

    // The lines pushed since the previous call that are still held, oldest
    // first; the first call returns every held line.
    std::vector<std::string> take_new();

    // Every held line, oldest first; does not change what take_new returns.
    std::vector<std::string> all() const;

    uint64_t total() const;

private:
    mutable std::mutex lock_;
    std::deque<std::string> lines_;
    uint64_t total_ = 0;
    uint64_t read_mark_ = 0;
};

}  // namespace scrcpy::process
