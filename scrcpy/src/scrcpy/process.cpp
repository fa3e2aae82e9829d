/*
 * Runs scrcpy as a child and gathers its output. spawn starts the child and then one reader thread
 * per pipe, each running read_pipe into a shared LineBuffer. ScrcpyProcess owns the pid and both
 * readers. Status queries go through ended, which peeks without reaping. force_end kills the whole
 * group and only then reaps, and stop adds a bounded wait for the readers. The destructor and move
 * assignment call release, which ends the child and detaches any reader still running.
 */
#include "scrcpy/process.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <system_error>

#include "base/text.h"
#include "base/unique_fd.h"
#include "process/child_registry.h"
#include "process/spawn.h"
#include "scrcpy/child.h"

namespace scrcpy::process {
namespace {

namespace fs = std::filesystem;
using tarvintel_core::UniqueFd;

constexpr size_t kReadChunk = 8192;

void push_decoded(std::string_view bytes, LineBuffer& lines) {
    std::string line = tarvintel_core::text::lenient_utf8(bytes);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    lines.push(std::move(line));
}

std::optional<fs::path> working_folder(const fs::path& executable) {
    fs::path parent = executable.parent_path();
    // A bare name such as "scrcpy" has an empty parent; no working folder is then set and the
    // child keeps the caller's.
    if (parent.empty()) return std::nullopt;
    return parent;
}

int32_t decode_status(int status, bool forced) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    // A SIGKILL that force_end sent to a still-running child is reported as 1. Other signals
    // follow the shell's 128 + n rule, so signal 15 gives 143. Any other status gives -1.
    if (WIFSIGNALED(status)) return forced && WTERMSIG(status) == SIGKILL ? 1 : 128 + WTERMSIG(status);
    return -1;
}

PipeReader start_reader(UniqueFd fd, std::shared_ptr<LineBuffer> lines) {
    std::promise<void> done;
    PipeReader reader;
    reader.finished = done.get_future();
    // The thread owns the descriptor and its own shared pointer to the buffer, so the buffer
    // outlives the handle while a detached reader runs on.
    reader.thread = std::thread([fd = std::move(fd), lines = std::move(lines), done = std::move(done)]() mutable {
        read_pipe(fd.release(), *lines);
        // The thread's reference is dropped before the future is signalled, so once finished is
        // ready the thread no longer holds the buffer.
        lines.reset();
        done.set_value();
    });
    return reader;
}

// Joins the reader when it ends within `deadline`, else lets it run on.
void finish_reader(PipeReader& reader, std::chrono::steady_clock::time_point deadline) {
    if (!reader.thread.joinable()) return;
    // A default or moved-from reader has no future. Both readers share one deadline, so stop waits
    // at most kReaderWaitLimit in total.
    if (reader.finished.valid() && reader.finished.wait_until(deadline) == std::future_status::ready) {
        reader.thread.join();
    } else {
        // Detaching lets the handle move on while another process still holds the pipe open.
        // Destroying a joinable std::thread would call std::terminate.
        reader.thread.detach();
    }
}

void detach_reader(PipeReader& reader) {
    // Detached rather than left joinable, since a joinable std::thread in a destroyed member calls
    // std::terminate.
    if (reader.thread.joinable()) reader.thread.detach();
}

}  // namespace

void read_pipe(int fd, LineBuffer& lines) {
    UniqueFd owned(fd);
    std::string pending;
    char chunk[kReadChunk];
    for (;;) {
        const ssize_t n = ::read(owned.get(), chunk, sizeof chunk);
        // An interrupted read is retried; it is not an error.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return;  // a read error ends this reader quietly
        if (n == 0) break;
        pending.append(chunk, static_cast<size_t>(n));
        size_t start = 0;
        // Each complete line is pushed with its '\n'. For example, the chunk "a\nb" pushes "a" and
        // keeps "b" until a later chunk or the end of the stream.
        for (size_t end; (end = pending.find('\n', start)) != std::string::npos; start = end + 1) {
            push_decoded(std::string_view(pending).substr(start, end + 1 - start), lines);
        }
        // Only the unfinished tail stays pending, so the buffer does not grow with finished lines.
        pending.erase(0, start);
    }
    // A last line with no newline is still pushed at the end of the stream.
    if (!pending.empty()) push_decoded(pending, lines);
}

ScrcpyProcess::ScrcpyProcess(pid_t pid, std::shared_ptr<LineBuffer> lines, PipeReader out_reader, PipeReader err_reader)
    : pid_(pid), lines_(std::move(lines)), out_reader_(std::move(out_reader)), err_reader_(std::move(err_reader)) {}

// The source's pid becomes -1, so its destructor no longer ends the child. The buffer pointer is
// shared, and the readers move over.
ScrcpyProcess::ScrcpyProcess(ScrcpyProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      code_(other.code_),
      reaped_(other.reaped_),
      lines_(other.lines_),
      out_reader_(std::move(other.out_reader_)),
      err_reader_(std::move(other.err_reader_)) {}

ScrcpyProcess& ScrcpyProcess::operator=(ScrcpyProcess&& other) noexcept {
    if (this != &other) {
        // Ends whatever child this object held before it takes over the other's.
        release();
        pid_ = std::exchange(other.pid_, -1);
        code_ = other.code_;
        reaped_ = other.reaped_;
        lines_ = other.lines_;
        out_reader_ = std::move(other.out_reader_);
        err_reader_ = std::move(other.err_reader_);
    }
    return *this;
}

ScrcpyProcess::~ScrcpyProcess() { release(); }

void ScrcpyProcess::release() {
    if (pid_ >= 0) force_end();
    detach_reader(out_reader_);
    detach_reader(err_reader_);
}

// Asks without waiting and without reaping; a failed query counts as an
// end without a code.
bool ScrcpyProcess::ended() {
    // No child, an already reaped one, or a known code all count as ended without asking the
    // system again.
    if (pid_ < 0 || reaped_ || code_) return true;
    const std::optional<int> code = tarvintel_core::peek_child_exit(pid_);
    if (!code) return false;
    // A negative result means the child ended without a usable code, so code_ stays empty.
    if (*code >= 0) code_ = *code;
    return true;
}

// Kills the child's whole process group (the child leads it, so what it
// started goes too, even after the child itself has ended) and reaps the
// child. Once the child has been reaped its pid may belong to another
// process, so nothing is sent after that.
void ScrcpyProcess::force_end() {
    if (reaped_) return;
    // Worked out before the kill, so a child that ended on its own keeps its real status rather
    // than the forced 1.
    const bool forced = !ended();
    ::kill(-pid_, SIGKILL);
    int status = 0;
    // A blocking reap (options 0); the group has just been sent SIGKILL.
    const pid_t r = tarvintel_core::reap_child(pid_, &status, 0);
    reaped_ = true;
    // A code already seen by ended() is kept; the reaped status fills it in only when empty.
    if (r == pid_ && !code_) code_ = decode_status(status, forced);
}

bool ScrcpyProcess::is_running() { return pid_ >= 0 && !ended(); }

std::optional<int32_t> ScrcpyProcess::exit_code() {
    (void)ended();
    return code_;
}

void ScrcpyProcess::stop() {
    if (pid_ >= 0) force_end();
    // One shared deadline for both readers, as in finish_reader.
    const auto deadline = std::chrono::steady_clock::now() + kReaderWaitLimit;
    finish_reader(out_reader_, deadline);
    finish_reader(err_reader_, deadline);
}

ScrcpyResult<ScrcpyProcess> spawn(const fs::path& executable, const std::vector<std::string>& args) {
    // The child runs with scrcpy's own folder as its working folder and inherits the caller's
    // input.
    auto started = start_child(executable, args, working_folder(executable), ChildInput::Inherit);
    if (!started) return started.error();
    StartedChild& child = started.value();
    auto lines = std::make_shared<LineBuffer>();
    PipeReader out_reader, err_reader;
    try {
        out_reader = start_reader(std::move(child.out), lines);
        err_reader = start_reader(std::move(child.err), lines);
    } catch (const std::system_error& e) {
        // Without both readers the child would block on a full pipe: end it.
        ScrcpyProcess partial(child.pid, lines, std::move(out_reader), std::move(err_reader));
        partial.stop();
        return ScrcpyError::spawn(e.what());
    }
    return ScrcpyProcess(child.pid, std::move(lines), std::move(out_reader), std::move(err_reader));
}

}  // namespace scrcpy::process
