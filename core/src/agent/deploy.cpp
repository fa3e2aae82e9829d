/*
 * Starts and stops the device agent over adb in a fixed order: choose the image, derive the port
 * from the serial, make a random token, stop any earlier agent, push the image through a private
 * local temporary file, launch it with app_process under nohup with the token in its environment,
 * forward the port, then poll until it answers or ready_limit passes. Each step's failure returns
 * at once; a timeout reads the tail of the remote log into the error and removes the forward. stop
 * removes the forward and kills the agent by its main class name, ignoring both outcomes.
 */
#include "agent/deploy.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "adb/op.h"
#include "adb/server.h"
#include "agent/image.h"
#include "base/fd_write.h"
#include "base/text.h"
#include "base/unicode.h"

namespace tarvintel_core::agent {
namespace {

using Clock = std::chrono::steady_clock;

// 16 random bytes, written as 32 lower-case hex characters.
constexpr size_t kTokenBytes = 16;

std::string forward_spec(uint16_t port) { return "tcp:" + std::to_string(port); }

void remove_forward(const std::string& adb_path, const std::string& serial, uint16_t port) {
    (void)adb_forward_remove(adb_path, serial, forward_spec(port));
}

// "<what>（exit=N）：<trimmed stderr>"
CoreError step_failure(const std::string& what, const AdbOutput& output) {
    return CoreError::agent_unavailable(what + "（exit=" + std::to_string(output.exit_code) + "）：" +
                                        std::string(unicode::trim(output.err)));
}

bool fill_random(unsigned char* bytes, size_t size) {
    size_t filled = 0;
    while (filled < size) {
        // getrandom is retried on EINTR; any other failure or a zero return leaves the loop, and a
        // short total falls back to /dev/urandom.
        const ssize_t n = ::getrandom(bytes + filled, size - filled, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        filled += static_cast<size_t>(n);
    }
    if (filled == size) return true;
    // Kernels without getrandom: read the device instead.
    const int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    // The fallback fills the buffer from the start again, overwriting any partial getrandom bytes.
    filled = 0;
    while (filled < size) {
        const ssize_t n = ::read(fd, bytes + filled, size - filled);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        filled += static_cast<size_t>(n);
    }
    ::close(fd);
    return filled == size;
}

// A private folder (mkdtemp) holding the image file, removed on destruction.
class TempImage {
public:
    TempImage() = default;
    TempImage(const TempImage&) = delete;
    TempImage& operator=(const TempImage&) = delete;
    // Removes the folder and its file with errors ignored, so the local image goes away on every
    // return path of push_through_temp_file.
    ~TempImage() {
        if (folder_.empty()) return;
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    Result<std::string> write(std::string_view bytes) {
        std::error_code ec;
        std::filesystem::path base = std::filesystem::temp_directory_path(ec);
        // When the system temporary folder cannot be found, /tmp is used instead.
        if (ec) base = "/tmp";
        std::string folder_template = (base / "tarvintel-agent-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place and creates the folder readable only by its owner.
        if (::mkdtemp(folder_template.data()) == nullptr) return CoreError::io_errno(errno);
        folder_ = folder_template;
        const std::string file = (folder_ / ("tarvintel-agent-" + std::to_string(::getpid()) + ".dex")).string();
        // O_EXCL and O_NOFOLLOW make the open fail if anything, a symbolic link included, already
        // has this name; the file is owner-only.
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) return CoreError::io_errno(errno);
        if (!write_all(fd, bytes)) {
            // errno is saved before close, which could overwrite it.
            const int error = errno;
            ::close(fd);
            return CoreError::io_errno(error);
        }
        if (::close(fd) != 0) return CoreError::io_errno(errno);
        return file;
    }

private:
    std::filesystem::path folder_;
};

// The temporary image lives only as long as this call.
Result<AdbOutput> push_through_temp_file(const std::string& adb_path, const std::string& serial,
                                         std::string_view image) {
    TempImage temp;
    auto file = temp.write(image);
    if (!file) return file.error();
    // The path travels to adb as a text argument, so a path that is not valid UTF-8 is refused
    // before the push.
    if (!text::is_valid_utf8(*file)) return CoreError::io("本地路径不是有效的 UTF-8");
    return adb_op::run(adb_path, adb_op::on_device(serial, {"push", *file, kRemoteDexPath}), adb_op::kDefaultLimit);
}

Result<void> push_image(const std::string& adb_path, const std::string& serial, std::string_view image) {
    const auto pushed = push_through_temp_file(adb_path, serial, image);
    if (!pushed) return pushed.error();
    // A push that ran but exited non-zero becomes an error carrying its exit code and trimmed
    // standard error.
    if (pushed->exit_code != 0) return step_failure("推送助手 dex 失败", *pushed);
    return {};
}

// The token goes into the agent's environment, not its arguments, so that it
// does not show in the device's process list for the agent's lifetime.
std::string start_command(const std::string& token, uint16_t port) {
    // The trailing "&" and nohup let the shell return while the agent keeps running; its output
    // and errors go to kRemoteLogPath, which await_ready reads back on timeout.
    return std::string(kTokenEnv) + "=" + token + " CLASSPATH=" + kRemoteDexPath + " nohup app_process " + kRemoteDir +
           " " + kMainClass + " --port " + std::to_string(port) + " </dev/null >" + kRemoteLogPath + " 2>&1 &";
}

Result<AgentSession> await_ready(const std::string& adb_path, const std::string& serial, uint16_t port,
                                 AgentSession session, const StartOptions& options) {
    const auto deadline = Clock::now() + options.ready_limit;
    for (;;) {
        // options.probe, when set, replaces the health request; any successful answer ends the
        // wait with the session. The deadline is checked only after a probe, so at least one probe
        // is made even with a zero limit.
        const auto answered = options.probe ? options.probe(session) : health(session);
        if (answered) return session;
        if (Clock::now() >= deadline) break;
        std::this_thread::sleep_for(options.poll_interval);
    }
    // A failed tail leaves the log empty; the forward is removed so no stale forward stays behind
    // the failed start.
    const auto tail = adb_shell(adb_path, serial, std::string("tail -n 40 ") + kRemoteLogPath);
    const std::string log = tail ? tail->out : std::string();
    remove_forward(adb_path, serial, port);
    return CoreError::agent_unavailable(std::string("助手启动后 20 秒内未就绪。远端日志（") + kRemoteLogPath +
                                        "）：\n" + std::string(unicode::trim(log)));
}

}  // namespace

Result<std::string> make_token() {
    unsigned char bytes[kTokenBytes];
    if (!fill_random(bytes, sizeof bytes)) return CoreError::io("无法取得随机数");
    static constexpr char kHex[] = "0123456789abcdef";
    std::string token;
    for (const unsigned char b : bytes) {
        // High nibble first, so a byte 0xA5 becomes "a5".
        token += kHex[b >> 4];
        token += kHex[b & 0xF];
    }
    return token;
}

Result<AgentSession> start(const std::string& adb_path, const std::string& serial) {
    return start(adb_path, serial, StartOptions{});
}

Result<AgentSession> start(const std::string& adb_path, const std::string& serial, const StartOptions& options) {
    // An image in the options takes precedence over the embedded one; with neither, start fails
    // before touching the device.
    const std::optional<std::string_view> image =
        options.image ? std::optional<std::string_view>(*options.image) : embedded_image();
    if (!image) return CoreError::agent_unavailable(std::string(kNoImageReason));
    const uint16_t port = port_for_serial(serial);
    auto token = make_token();
    if (!token) return token.error();

    // An agent left from an earlier start would hold the port with an old token.
    stop(adb_path, serial);
    // The push comes after stop, so the old agent is already killed when the image is replaced.
    if (auto pushed = push_image(adb_path, serial, *image); !pushed) return pushed.error();

    const auto started = adb_shell(adb_path, serial, start_command(*token, port));
    if (!started) return started.error();
    if (started->exit_code != 0) return step_failure("启动助手失败", *started);

    const std::string spec = forward_spec(port);
    // The same "tcp:PORT" on both ends forwards local port PORT to the agent's port PORT on the
    // device, which base_url(port) then addresses on 127.0.0.1.
    const auto forwarded = adb_forward(adb_path, serial, spec, spec);
    if (!forwarded) return forwarded.error();
    if (forwarded->exit_code != 0) return step_failure("端口转发失败", *forwarded);

    return await_ready(adb_path, serial, port, AgentSession{base_url(port), *token}, options);
}

void stop(const std::string& adb_path, const std::string& serial) {
    // "pkill -9 -f" matches the main class name anywhere in a process's command line.
    remove_forward(adb_path, serial, port_for_serial(serial));
    (void)adb_shell(adb_path, serial, std::string("pkill -9 -f ") + kMainClass);
}

}  // namespace tarvintel_core::agent
