#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace tarvintel_core {

enum class LogLevel { Info, Warn, Error };

// "INFO", "WARN" or "ERROR".
std::string_view log_level_name(LogLevel level);

// Appends one line for now to today's file in <data_dir>/logs. Safe from any
// thread; never fails towards the caller (a line that cannot be written is lost).
void app_log(LogLevel level, std::string_view message);

// "YYYY-MM-DD HH:MM:SS [LEVEL] message" at UTC+8 for `unix_seconds`, always
// one line: control characters of the message are escaped ("\n", "\r", "\t",
// "\x1B", "\u0085", "\u2028"), everything else is kept as it is.
std::string format_log_line(int64_t unix_seconds, LogLevel level, std::string_view message);

// "tarvintel_YYYYMMDD.log" for the UTC+8 date of `unix_seconds`.
std::string log_file_name(int64_t unix_seconds);

// <data_dir>/logs.
std::filesystem::path log_dir();

// <data_dir>/logs/tarvintel_<today>.log.
std::filesystem::path today_log_path();

// Names (not paths) in the log folder that start with "tarvintel_" and end
// with ".log", in ascending byte order. Empty when the folder is unreadable.
std::vector<std::string> list_log_files();

// The last `max_lines` lines of the log file `name` (oldest first, without
// line ends). Only the last component of `name` is used; a name that is
// empty, "." or "..", or that is not a regular file, is an I/O error.
Result<std::vector<std::string>> read_log_tail(std::string_view name, size_t max_lines);

// Deletes every log file; the first failure is returned.
Result<void> clear_logs();

}  // namespace tarvintel_core
