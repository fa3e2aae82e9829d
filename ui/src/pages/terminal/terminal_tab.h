#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "terminal/buffer.h"
#include "terminal/session.h"

namespace tarvintel_ui::pages::terminal {

// What the view draws of a tab: its complete lines, oldest first, with the
// running number of the first of them, and the unfinished last line.
struct OutputSnapshot {
    uint64_t clear_count = 0;  // changes with every clear()
    uint64_t first_line = 0;   // number of lines[0] among all lines since the last clear
    std::vector<std::string> lines;
    std::string partial_line;
    // The number of the oldest line still held, when `lines` holds only those
    // after what the reader already had; none: `lines` is every held line.
    std::optional<uint64_t> held_from;

    uint64_t first_held() const { return held_from.value_or(first_line); }
    bool holds_lines() const { return !lines.empty() || first_held() < first_line; }
};

// How far a reader has a tab's output, so that it is given only what follows.
struct OutputPosition {
    uint64_t clear_count = 0;
    uint64_t end_line = 0;  // one past the number of its newest line
};

// What `buffer` holds, `total_lines` being the complete lines it was given
// since its `clear_count`-th clear: every held line, or only those after
// `have` when the reader's lines are still held and nothing was cleared since.
OutputSnapshot snapshot_of(const tarvintel_core::TerminalBuffer& buffer, uint64_t total_lines, uint64_t clear_count,
                           std::optional<OutputPosition> have = std::nullopt);

// The parts a tab shares with its reader thread; each outlives whichever of
// the two ends last. The two locks are never held together.
struct TabShared {
    static constexpr size_t kMaxLines = 5000;

    std::mutex buffer_mutex;
    tarvintel_core::TerminalBuffer buffer{kMaxLines};
    uint64_t total_lines = 0;  // complete lines added since the last clear
    uint64_t clear_count = 0;

    std::atomic<bool> dirty{false};
    std::atomic<bool> output_ended{false};

    std::mutex new_lines_mutex;
    std::deque<std::string> new_lines;  // at most kMaxLines
};

// One shell of the terminal page with the thread that reads its output.
// Destroying a tab ends its shell's session (and waits up to its grace)
// unless it has been handed to a closer; the reader thread is not waited
// for and ends by itself once the output closes.
class TerminalTab {
public:
    static constexpr uint16_t kColumns = 120;
    static constexpr uint16_t kRows = 30;

    static tarvintel_core::Result<std::unique_ptr<TerminalTab>> spawn(const tarvintel_core::TabKind& kind,
                                                                      const std::optional<std::string>& adb_path,
                                                                      const std::string& title);
    ~TerminalTab();
    TerminalTab(const TerminalTab&) = delete;
    TerminalTab& operator=(const TerminalTab&) = delete;

    const std::string& title() const { return title_; }
    const tarvintel_core::TabKind& kind() const { return kind_; }
    tarvintel_core::TerminalSession& session() { return session_; }

    // Echoes the line into the output, then sends it followed by one CR.
    tarvintel_core::Result<void> write_line(const std::string& line);
    // The lines completed since the last call; empty, without locking, when
    // nothing has happened since.
    std::vector<std::string> take_new_lines();
    void clear();

    std::vector<std::string> lines() const;
    std::string partial_line() const;
    // snapshot_of the tab's output: a tab at its 5,000 lines of 32 KiB is not
    // copied again for every few new ones.
    OutputSnapshot snapshot(std::optional<OutputPosition> have = std::nullopt) const;

    // Once the shell's output has closed and the shell has exited, adds one
    // line saying so (with its exit status) and returns true from then on.
    bool check_ended();
    // The shell's exit status once its output has closed and it has exited;
    // none before.
    std::optional<int> exit_status();
    // Adds the one line that tells the end, unless one has been added.
    void tell_end(std::string message);
    // That line, once the shell has ended. An ended tab takes no input.
    const std::optional<std::string>& end_message() const { return end_message_; }
    bool ended() const { return end_message_.has_value(); }

    // "终端会话已结束（退出状态 N）"
    static std::string exit_message(int status);
    // For a device tab whose device has left the listing.
    static std::string device_gone_message(const std::string& serial);

    bool dirty() const { return shared_->dirty.load(); }
    // True once the shell's output has closed (the shell has ended).
    bool output_ended() const { return shared_->output_ended.load(); }

private:
    TerminalTab(std::string title, tarvintel_core::TabKind kind, tarvintel_core::TerminalSession session,
                std::shared_ptr<TabShared> shared);

    std::string title_;
    tarvintel_core::TabKind kind_;
    tarvintel_core::TerminalSession session_;
    std::shared_ptr<TabShared> shared_;
    std::optional<std::string> end_message_;
};

// Start seams every later tab's session uses, for tests that need one mode.
void set_session_seams_for_testing(const tarvintel_core::TerminalStartSeams& seams);

}  // namespace tarvintel_ui::pages::terminal
