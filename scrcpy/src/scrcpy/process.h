#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "scrcpy/error.h"
#include "scrcpy/line_buffer.h"

namespace scrcpy::process {

// One reader thread and the signal it gives when its pipe has ended.
struct PipeReader {
    std::thread thread;
    std::future<void> finished;
};

// One running scrcpy child, its two reader threads and its line buffer.
// Owned by one owner; dropping it ends the child.
class ScrcpyProcess {
public:
    // How long stop() waits for a reader whose pipe another process (one
    // the child started) still holds open; such a reader is left to end on
    // its own, as dropping a handle does.
    static constexpr std::chrono::milliseconds kReaderWaitLimit{500};

    ScrcpyProcess(pid_t pid, std::shared_ptr<LineBuffer> lines, PipeReader out_reader, PipeReader err_reader);
    ScrcpyProcess(ScrcpyProcess&& other) noexcept;
    ScrcpyProcess& operator=(ScrcpyProcess&& other) noexcept;
    ScrcpyProcess(const ScrcpyProcess&) = delete;
    ScrcpyProcess& operator=(const ScrcpyProcess&) = delete;
    ~ScrcpyProcess();

    // Non-blocking; a failed query counts as not running.
    bool is_running();
    // The exit code once the child has ended (1 after a forced end); none
    // while it runs or when the query fails.
    std::optional<int32_t> exit_code();

    std::vector<std::string> take_new_lines() { return lines_->take_new(); }
    std::vector<std::string> output_lines() const { return lines_->all(); }

    // Ends the child and everything in its process group at once (also
    // what a child that ended by itself left running), waits for it and
    // then for its readers. Never fails; a second call does nothing
    // harmful. The lines stay readable.
    void stop();

    pid_t pid() const { return pid_; }

private:
    bool ended();
    void force_end();
    void release();

    pid_t pid_ = -1;
    // An ended child is reaped only when its group is ended: until then
    // its pid, and so its group's id, cannot be taken by another process.
    std::optional<int32_t> code_;
    bool reaped_ = false;
    std::shared_ptr<LineBuffer> lines_;
    PipeReader out_reader_;
    PipeReader err_reader_;
};

// Starts `executable` with `args`, in its own folder, output and error piped
// into one LineBuffer. A failure leaves nothing behind.
ScrcpyResult<ScrcpyProcess> spawn(const std::filesystem::path& executable, const std::vector<std::string>& args);

// Body of a reader thread: pushes each line of `fd` (trailing CR and LF
// removed, invalid UTF-8 replaced) until the end of the stream or an error,
// then closes `fd`.
void read_pipe(int fd, LineBuffer& lines);

}  // namespace scrcpy::process
