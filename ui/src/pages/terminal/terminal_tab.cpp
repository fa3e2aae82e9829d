/*
 * Runs one terminal tab's shell session next to a detached thread that reads the shell's output
 * into a line buffer shared with the UI thread. The two sides meet in TabShared: buffer_mutex
 * guards the buffer and its line counters, new_lines_mutex guards the queue that take_new_lines
 * drains, and dirty tells the poller that something changed. Echoed input and the end line are
 * counted into total_lines just as read output is, so snapshot_of can hand a reader only the lines
 * after its OutputPosition. The end is told only once output_ended is set, which puts it after the
 * shell's last output.
 */
#include "pages/terminal/terminal_tab.h"

#include <system_error>
#include <thread>

#include "base/core_error.h"
#include "pages/terminal/tab_title.h"
#include "store/app_log.h"

namespace tarvintel_ui::pages::terminal {
namespace {

using tarvintel_core::CoreError;
using tarvintel_core::LogLevel;
using tarvintel_core::OutputReader;
using tarvintel_core::Result;
using tarvintel_core::TabKind;
using tarvintel_core::TerminalSession;

// Drops the oldest queued lines beyond kMaxLines, so a poller that falls behind loses the front.
// For example, 4,999 queued plus 3 new leaves 5,000, with the two oldest gone.
void queue_new_lines(TabShared& shared, std::vector<std::string> lines) {
    std::lock_guard lock(shared.new_lines_mutex);
    for (std::string& line : lines) shared.new_lines.push_back(std::move(line));
    while (shared.new_lines.size() > TabShared::kMaxLines) shared.new_lines.pop_front();
}

// Loops until read returns 0. Its own shared_ptr keeps TabShared alive even when the tab is
// destroyed before the thread ends.
void read_output(std::unique_ptr<OutputReader> reader, std::shared_ptr<TabShared> shared) {
    char chunk[4096];
    for (;;) {
        const size_t n = reader->read(chunk, sizeof chunk);
        if (n == 0) break;
        std::vector<std::string> completed;
        {
            std::lock_guard lock(shared->buffer_mutex);
            // Lines are counted under the same lock that adds them, so total_lines always matches
            // what the buffer was given and snapshot_of can number the held lines.
            completed = shared->buffer.push_bytes(std::string_view(chunk, n));
            shared->total_lines += completed.size();
        }
        // Queued only after buffer_mutex is released, so the two locks are never held together.
        if (!completed.empty()) queue_new_lines(*shared, std::move(completed));
        // Set after the lines are queued, so a poller that sees dirty also finds them.
        shared->dirty.store(true);
    }
    // output_ended is set before the last dirty, so the poll it triggers can see the end and
    // try_wait for the exit status.
    shared->output_ended.store(true);
    shared->dirty.store(true);
}

// The seams live in a function-local static. set_session_seams_for_testing overwrites them, and
// every later spawn passes them to TerminalSession::start.
tarvintel_core::TerminalStartSeams& session_seams() {
    static tarvintel_core::TerminalStartSeams seams;
    return seams;
}

// push_line, counting the partial line it completes first.
void push_counted_line(TabShared& shared, std::string line) {
    if (shared.buffer.has_partial_line()) ++shared.total_lines;
    shared.buffer.push_line(std::move(line));
    ++shared.total_lines;
}

}  // namespace

TerminalTab::TerminalTab(std::string title, TabKind kind, TerminalSession session, std::shared_ptr<TabShared> shared)
    : title_(std::move(title)), kind_(std::move(kind)), session_(std::move(session)), shared_(std::move(shared)) {}

TerminalTab::~TerminalTab() { (void)session_.kill(); }

Result<std::unique_ptr<TerminalTab>> TerminalTab::spawn(const TabKind& kind, const std::optional<std::string>& adb_path,
                                                        const std::string& title) {
    // Every session starts at the fixed 120 by 30 size.
    auto session = TerminalSession::start(kind, adb_path, kColumns, kRows, session_seams());
    if (!session) {
        tarvintel_core::app_log(LogLevel::Error, "终端会话启动失败（" + title + "，" + kind_debug_text(kind) + "）：" +
                                                     session.error().fmt());
        return session.error();
    }
    tarvintel_core::app_log(LogLevel::Info, "终端会话已启动：" + title + "，类型=" + kind_debug_text(kind) +
                                                "，后端=" + tarvintel_core::to_string(session->backend()));
    auto shared = std::make_shared<TabShared>();
    // The constructor is private, so the tab is made with new rather than make_unique.
    std::unique_ptr<TerminalTab> tab(new TerminalTab(title, kind, std::move(session).value(), shared));
    if (auto reader = tab->session_.take_reader()) {
        try {
            // The thread takes the reader and its own reference to the shared state; the tab keeps
            // the other reference.
            std::thread(read_output, std::move(reader), shared).detach();
        } catch (const std::system_error& e) {
            // The tab is destroyed here, which stops the shell again.
            return CoreError::terminal(std::string("无法启动终端读取线程：") + e.what());
        }
    }
    return tab;
}

Result<void> TerminalTab::write_line(const std::string& line) {
    {
        std::lock_guard lock(shared_->buffer_mutex);
        // Echo lines go through push_counted_line so that their numbers line up with the read
        // output.
        for (std::string& echo : tarvintel_core::terminal::command_echo(line))
            push_counted_line(*shared_, std::move(echo));
    }
    shared_->dirty.store(true);
    // The echo stays in the output even when the write fails; the write's result is what is
    // returned.
    return session_.write_input(line + "\r");
}

bool TerminalTab::check_ended() {
    // Once the end has been told, the answer stays true and the session is not waited on again.
    if (ended()) return true;
    const std::optional<int> status = exit_status();
    if (!status) return false;
    tell_end(exit_message(*status));
    return true;
}

std::optional<int> TerminalTab::exit_status() {
    // The end is told after the shell's last output.
    if (!output_ended()) return std::nullopt;
    return session_.try_wait();
}

void TerminalTab::tell_end(std::string message) {
    // The guard keeps the end to one line. If a device-gone message came first, a later exit adds
    // nothing.
    if (ended()) return;
    end_message_ = std::move(message);
    {
        std::lock_guard lock(shared_->buffer_mutex);
        push_counted_line(*shared_, *end_message_);
    }
    // The same line goes to the queue as well as the buffer, under the queue's own lock taken
    // after the buffer lock is released.
    queue_new_lines(*shared_, {*end_message_});
    shared_->dirty.store(true);
}

std::string TerminalTab::exit_message(int status) {
    return "终端会话已结束（退出状态 " + std::to_string(status) + "）";
}

std::string TerminalTab::device_gone_message(const std::string& serial) {
    return "终端会话已结束（设备 " + serial + " 已断开连接）";
}

std::vector<std::string> TerminalTab::take_new_lines() {
    // exchange both reads and clears the flag, so each change is reported once.
    if (!shared_->dirty.exchange(false)) return {};
    std::lock_guard lock(shared_->new_lines_mutex);
    std::vector<std::string> taken(std::make_move_iterator(shared_->new_lines.begin()),
                                   std::make_move_iterator(shared_->new_lines.end()));
    shared_->new_lines.clear();
    return taken;
}

void TerminalTab::clear() {
    {
        std::lock_guard lock(shared_->buffer_mutex);
        shared_->buffer.clear();
        shared_->total_lines = 0;
        // Bumping clear_count makes every earlier OutputPosition mismatch, so the next snapshot
        // sends every held line.
        ++shared_->clear_count;
    }
    {
        std::lock_guard lock(shared_->new_lines_mutex);
        shared_->new_lines.clear();
    }
    shared_->dirty.store(false);
}

std::vector<std::string> TerminalTab::lines() const {
    std::lock_guard lock(shared_->buffer_mutex);
    return shared_->buffer.lines();
}

std::string TerminalTab::partial_line() const {
    std::lock_guard lock(shared_->buffer_mutex);
    return shared_->buffer.partial_line();
}

OutputSnapshot TerminalTab::snapshot(std::optional<OutputPosition> have) const {
    std::lock_guard lock(shared_->buffer_mutex);
    return snapshot_of(shared_->buffer, shared_->total_lines, shared_->clear_count, have);
}

OutputSnapshot snapshot_of(const tarvintel_core::TerminalBuffer& buffer, uint64_t total_lines, uint64_t clear_count,
                           std::optional<OutputPosition> have) {
    OutputSnapshot snapshot;
    snapshot.clear_count = clear_count;
    // Number of the oldest line still held. For example, 6,200 lines given and 5,000 held gives
    // 1,200.
    const uint64_t first_held = total_lines - buffer.line_count();
    // With 6,200 given, 5,000 held and have at end_line 6,150 with the same clear_count, the
    // snapshot starts at 6,150, copies the last 50 lines and sets held_from to 1,200. An end_line
    // of 1,000 is already dropped, so everything from 1,200 is copied.
    const bool resumes =
        have && have->clear_count == clear_count && have->end_line >= first_held && have->end_line <= total_lines;
    snapshot.first_line = resumes ? have->end_line : first_held;
    if (resumes) snapshot.held_from = first_held;
    // first_line is never below first_held, so the offset cannot underflow.
    snapshot.lines = buffer.lines_from(static_cast<size_t>(snapshot.first_line - first_held));
    snapshot.partial_line = buffer.partial_line();
    return snapshot;
}

void set_session_seams_for_testing(const tarvintel_core::TerminalStartSeams& seams) { session_seams() = seams; }

}  // namespace tarvintel_ui::pages::terminal
