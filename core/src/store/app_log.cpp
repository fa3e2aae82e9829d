/*
 * Writes timestamped one-line entries to a daily file in the log folder, and lists, reads and
 * deletes those files. app_log builds the line with format_log_line, whose escaping keeps every
 * entry on one line. It then takes a process-wide mutex, creates the folder and appends the line
 * with one write to the file named from the same timestamp. read_log_tail maps a name to a plain
 * file directly inside the log folder and reads back from the end only as far as the wanted line
 * count needs. list_log_files and clear_logs choose files by the same prefix-and-suffix test.
 */
#include "store/app_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <system_error>
#include <utility>

#include "base/clock_utc8.h"
#include "base/fd_write.h"
#include "base/text.h"
#include "process/locations.h"

namespace tarvintel_core {
namespace fs = std::filesystem;
namespace {

// The prefix and suffix both build names in log_file_name and recognise them in is_log_file_name,
// so changing either changes which existing files are listed and cleared.
constexpr std::string_view kLogPrefix = "tarvintel_";
constexpr std::string_view kLogSuffix = ".log";
// Bytes fetched per step when reading a file backwards; the step nearest the file start is shorter
// when fewer bytes remain.
constexpr size_t kTailChunk = 8192;

bool is_log_file_name(std::string_view name) {
    return name.size() >= kLogPrefix.size() && name.starts_with(kLogPrefix) && name.ends_with(kLogSuffix);
}

std::string hex_byte(unsigned char byte) {
    constexpr char kHex[] = "0123456789ABCDEF";
    // Upper nibble first, then lower: 0x1B gives "1B" and 0x85 gives "85".
    return {kHex[byte >> 4], kHex[byte & 0xF]};
}

// The escape of the character that starts `rest` and the bytes it covers; an
// empty escape for a character written as it is. C0 and DEL become "\n",
// "\r", "\t" or "\xNN"; C1 controls and the Unicode line and paragraph
// separators "\uNNNN".
std::pair<std::string, size_t> log_escape(std::string_view rest) {
    // A position past the end reads as 0, so a multibyte test on a truncated message simply fails
    // and the lead byte is kept.
    const auto byte = [rest](size_t at) {
        return at < rest.size() ? static_cast<unsigned char>(rest[at]) : static_cast<unsigned char>(0);
    };
    const unsigned char first = byte(0);
    if (first == '\n') return {"\\n", 1};
    if (first == '\r') return {"\\r", 1};
    if (first == '\t') return {"\\t", 1};
    if (first < 0x20 || first == 0x7F) return {"\\x" + hex_byte(first), 1};
    if (first == 0xC2 && byte(1) >= 0x80 && byte(1) <= 0x9F) return {"\\u00" + hex_byte(byte(1)), 2};
    // E2 80 A8 and E2 80 A9 are the three-byte UTF-8 forms of U+2028 and U+2029.
    if (first == 0xE2 && byte(1) == 0x80 && (byte(2) == 0xA8 || byte(2) == 0xA9))
        return {byte(2) == 0xA8 ? "\\u2028" : "\\u2029", 3};
    // Any other byte, including the parts of other UTF-8 characters, is copied on its own; the
    // next call looks at the following byte.
    return {"", 1};
}

// One entry is one line: text from a device or a field can never start an
// entry of its own.
void append_escaped(std::string& line, std::string_view message) {
    for (size_t i = 0; i < message.size();) {
        auto [escape, width] = log_escape(message.substr(i));
        if (escape.empty()) {
            line += message[i];
        } else {
            line += escape;
        }
        // Steps past every byte that an escape replaced, so a two- or three-byte sequence is never
        // escaped twice.
        i += width;
    }
}

// Serialises the appends of this process: with one write per line under this
// lock, lines from different threads never mix.
std::mutex& log_write_mutex() {
    // A function-local static is built on first use, and C++ makes that first construction
    // thread-safe.
    static std::mutex m;
    return m;
}

void append_line(const fs::path& file, const std::string& line_with_newline) {
    // O_APPEND puts each write at the file's current end. The file is reopened for every line, so
    // a change of date simply opens the next day's file.
    const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return;
    (void)write_all(fd, line_with_newline);  // a lost log line is not an error
    ::close(fd);
}

// Reads the end of the file backwards in chunks until more than `max_lines`
// line feeds are held or the start is reached.
Result<std::string> read_tail_bytes(int fd, size_t length, size_t max_lines) {
    std::vector<std::string> chunks;  // last chunk first
    size_t position = length;
    size_t line_feeds = 0;
    // The loop needs more than max_lines line feeds because the last line normally ends in one and
    // the oldest wanted line must start after one. For a 20000-byte file and max_lines 10, it
    // reads bytes 11808 to 20000, then 3616 to 11808, then 0 to 3616, stopping early once 11 feeds
    // are held.
    while (position > 0 && line_feeds <= max_lines) {
        const size_t step = std::min(position, kTailChunk);
        position -= step;
        std::string& chunk = chunks.emplace_back(step, '\0');
        size_t got = 0;
        while (got < step) {
            // pread reads at an absolute offset, so the descriptor's own position is never used; a
            // partial read continues from `got`.
            const ssize_t n = ::pread(fd, chunk.data() + got, step - got, static_cast<off_t>(position + got));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return CoreError::io_errno(errno);
            // End of file before the chunk is full means the file shrank after its size was taken;
            // this is reported as an error rather than returning a short chunk.
            if (n == 0) return CoreError::io("failed to fill whole buffer");
            got += static_cast<size_t>(n);
        }
        line_feeds += static_cast<size_t>(std::count(chunk.begin(), chunk.end(), '\n'));
    }
    std::string held;
    // length - position is exactly the number of bytes read.
    held.reserve(length - position);
    // Chunks were stored last first, so they are joined in reverse to restore file order.
    for (auto it = chunks.rbegin(); it != chunks.rend(); ++it) held += *it;
    return held;
}

// Only a plain file name inside the log folder may be read.
Result<fs::path> log_file_for_reading(std::string_view name) {
    // filename() drops every directory part, so "../../x.log" becomes "x.log" and always resolves
    // directly inside log_dir(). "a/.." yields "..", and "dir/" yields an empty name; both are
    // rejected.
    const fs::path last = fs::path(std::string(name)).filename();
    if (last.empty() || last == "." || last == "..") return CoreError::io_errno(EINVAL);
    return log_dir() / last;
}

}  // namespace

std::string_view log_level_name(LogLevel level) {
    switch (level) {
    case LogLevel::Info: return "INFO";
    case LogLevel::Warn: return "WARN";
    case LogLevel::Error: return "ERROR";
    }
    // Reached only for a value outside the three enumerators, for example one made by casting an
    // integer.
    return "INFO";
}

std::string format_log_line(int64_t unix_seconds, LogLevel level, std::string_view message) {
    const CivilDateTime t = civil_utc8(unix_seconds);
    char stamp[64];
    // Zero-padded fields give a fixed-width stamp; the bracket that opens the level is part of the
    // stamp.
    std::snprintf(stamp, sizeof stamp, "%04lld-%02u-%02u %02u:%02u:%02u [", static_cast<long long>(t.year), t.month,
                  t.day, t.hour, t.minute, t.second);
    std::string line = stamp;
    line += log_level_name(level);
    line += "] ";
    append_escaped(line, message);
    return line;
}

std::string log_file_name(int64_t unix_seconds) {
    return std::string(kLogPrefix) + date_digits_utc8(unix_seconds) + std::string(kLogSuffix);
}

fs::path log_dir() { return data_dir() / "logs"; }

fs::path today_log_path() { return log_dir() / log_file_name(now_unix_seconds()); }

void app_log(LogLevel level, std::string_view message) {
    const int64_t now = now_unix_seconds();
    // The line is built before the lock so that only folder creation and the write are serialised.
    // Timestamp and file name share `now`, so an entry is filed under the same UTC+8 day that its
    // stamp shows.
    const std::string line = format_log_line(now, level, message) + "\n";
    const fs::path dir = log_dir();
    std::lock_guard<std::mutex> lock(log_write_mutex());
    std::error_code ec;
    // Running this on every call recreates a folder that was removed; if creation fails, the line
    // is dropped.
    fs::create_directories(dir, ec);
    if (ec) return;
    append_line(dir / log_file_name(now), line);
}

std::vector<std::string> list_log_files() {
    std::vector<std::string> names;
    std::error_code ec;
    fs::directory_iterator it(log_dir(), ec);
    if (ec) return names;
    // increment(ec) reports errors instead of throwing. An error ends the listing, and the names
    // gathered so far are kept.
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) break;
        const std::string name = it->path().filename().string();
        // Names that are not valid UTF-8 are left out of the list.
        if (text::is_valid_utf8(name) && is_log_file_name(name)) names.push_back(name);
    }
    // Directory order is unspecified. Sorting by bytes puts fixed-width date names oldest first.
    std::stable_sort(names.begin(), names.end());
    return names;
}

Result<std::vector<std::string>> read_log_tail(std::string_view name, size_t max_lines) {
    Result<fs::path> file = log_file_for_reading(name);
    if (!file) return file.error();
    // O_NOFOLLOW makes a symbolic link fail with ELOOP, which is reported as EINVAL. O_NONBLOCK
    // keeps the open of a FIFO from waiting for a writer, and the S_ISREG test then rejects the
    // FIFO.
    const int fd = ::open(file->c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return CoreError::io_errno(errno == ELOOP ? EINVAL : errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        // Opening a directory read-only succeeds, so a directory is caught here and reported as
        // EISDIR.
        const int error = S_ISDIR(st.st_mode) ? EISDIR : (errno != 0 ? errno : EINVAL);
        ::close(fd);
        return CoreError::io_errno(error);
    }
    std::vector<std::string> lines;
    // Zero wanted lines or an empty file return an empty list without reading anything.
    if (max_lines == 0 || st.st_size == 0) {
        ::close(fd);
        return lines;
    }
    Result<std::string> bytes = read_tail_bytes(fd, static_cast<size_t>(st.st_size), max_lines);
    ::close(fd);
    if (!bytes) return bytes.error();
    // Chunk boundaries are byte offsets, so the held text may begin inside a UTF-8 character; it
    // goes through text::lenient_utf8 instead of being rejected.
    const std::string decoded = text::lenient_utf8(*bytes);
    const std::vector<std::string_view> all = text::split_lines(decoded);
    const size_t first = all.size() > max_lines ? all.size() - max_lines : 0;
    for (size_t i = first; i < all.size(); ++i) lines.emplace_back(all[i]);
    return lines;
}

Result<void> clear_logs() {
    const fs::path dir = log_dir();
    std::error_code ec;
    // A missing folder counts as success because there is nothing to delete.
    if (!fs::is_directory(dir, ec)) return {};
    fs::directory_iterator it(dir, ec);
    if (ec) return CoreError::io_errno(ec.value());
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) return CoreError::io_errno(ec.value());
        // Unlike list_log_files, a name is not skipped for invalid UTF-8; it is converted with
        // text::lenient_utf8 before the name test.
        const std::string name = text::lenient_utf8(it->path().filename().string());
        if (!is_log_file_name(name)) continue;
        // The first failed unlink stops the loop; files already deleted stay deleted.
        if (::unlink(it->path().c_str()) != 0) return CoreError::io_errno(errno);
    }
    // A failed increment turns the iterator into the end iterator, which leaves the loop without
    // passing the check inside it; the error is caught here instead.
    if (ec) return CoreError::io_errno(ec.value());
    return {};
}

}  // namespace tarvintel_core
