#include "adb/files.h"

#include <chrono>
#include <optional>
#include <string_view>

#include "adb/op.h"

namespace tarvintel_core {
namespace {

std::string with_trailing_slash(std::string dir) {
    if (dir.empty() || dir.back() != '/') dir.push_back('/');
    return dir;
}

bool is_blank(std::string_view text) { return text.find_first_not_of(" \t\r\n") == std::string_view::npos; }

// Why an operation on a listed entry cannot reach it.
constexpr const char* kUnreachableEntry = "找不到该条目，名称中可能含有换行或设备无法列出的字符，请在终端中处理";

// The device's "ls -d" of one path: it names the path when there is an entry
// (a dangling link counts).
Result<AdbOutput> list_entry(const std::string& adb_path, const std::string& serial, const std::string& remote_path,
                             std::chrono::seconds limit = adb_op::kQuickLimit) {
    return adb_op::device_shell(adb_path, serial, {"ls", "-d", files::shell_quote(remote_path)}, limit);
}

// Whether the path names an entry; an error when adb itself failed.
Result<bool> entry_exists(const std::string& adb_path, const std::string& serial, const std::string& remote_path) {
    auto run = list_entry(adb_path, serial, remote_path);
    if (!run) return run.error();
    return run->exit_code == 0 && !is_blank(run->out);
}

// Whether `remote` exists: true or false only when the device said so, none
// when its answer says neither.
Result<std::optional<bool>> remote_exists(const std::string& adb_path, const std::string& serial,
                                          const std::string& remote) {
    // A push's own limit: the check is part of the push.
    auto run = list_entry(adb_path, serial, remote, adb_op::kDefaultLimit);
    if (!run) return run.error();
    if (run->exit_code == 0 && !is_blank(run->out)) return std::optional<bool>(true);
    if (run->combined_text().find("No such file or directory") != std::string::npos) return std::optional<bool>(false);
    return std::optional<bool>();
}

// What a failed push is told by: adb's error, or its output's text.
std::string push_failure_text(const Result<AdbOutput>& pushed) {
    return pushed ? pushed->combined_text() : pushed.error().fmt();
}

// The push failed and may have left the beginning of a file that was not
// there before: it is removed, and when that fails too (the adb server or
// the device gone with the push), the failure names the file left behind.
Result<AdbOutput> remove_partial_file(const std::string& adb_path, const std::string& serial, const std::string& remote,
                                      Result<AdbOutput> pushed) {
    const auto removed = adb_op::judged(adb_remove(adb_path, serial, remote, false));
    if (removed) return pushed;
    return CoreError::io(push_failure_text(pushed) + "；设备上可能留下了不完整的文件 " + remote + "，删除失败：" +
                         removed.error().fmt());
}

// A failed run on a listed entry that the device finds no entry at says
// why; any other run is handed back unchanged.
Result<AdbOutput> unreachable_if_missing(const std::string& adb_path, const std::string& serial,
                                         const std::string& remote_path, Result<AdbOutput> run) {
    if (!run || run->exit_code == 0) return run;
    auto exists = entry_exists(adb_path, serial, remote_path);
    if (!exists) return exists.error();
    if (!*exists) return CoreError::io(kUnreachableEntry);
    return run;
}

}  // namespace

Result<std::vector<files::FileEntry>> adb_list_dir(const std::string& adb_path, const std::string& serial,
                                                   const std::string& remote_dir) {
    const std::string quoted_dir = files::shell_quote(with_trailing_slash(remote_dir));
    auto run = adb_op::ask_state_if_blank(
        adb_path, serial,
        adb_op::judged(adb_op::device_shell(adb_path, serial, {"ls", "-la", quoted_dir}, adb_op::kListingLimit)));
    if (!run) return run.error();
    return files::parse_ls_output(run->out);
}

Result<AdbOutput> adb_move(const std::string& adb_path, const std::string& serial, const std::string& source,
                           const std::string& target) {
    return adb_op::device_shell(adb_path, serial, {"mv", files::shell_quote(source), files::shell_quote(target)});
}

Result<AdbOutput> adb_remove(const std::string& adb_path, const std::string& serial, const std::string& remote_path,
                             bool recursive) {
    return adb_op::device_shell(adb_path, serial, {"rm", recursive ? "-rf" : "-f", files::shell_quote(remote_path)});
}

Result<AdbOutput> adb_remove_entry(const std::string& adb_path, const std::string& serial,
                                   const std::string& remote_path, bool recursive) {
    auto before = entry_exists(adb_path, serial, remote_path);
    if (!before) return before.error();
    if (!*before) return CoreError::io(kUnreachableEntry);
    auto removed = adb_remove(adb_path, serial, remote_path, recursive);
    if (!removed || removed->exit_code != 0) return removed;
    auto after = entry_exists(adb_path, serial, remote_path);
    if (!after) return after.error();
    if (*after) return CoreError::io("删除后条目仍然存在");
    return removed;
}

Result<AdbOutput> adb_move_entry(const std::string& adb_path, const std::string& serial, const std::string& source,
                                 const std::string& target) {
    return unreachable_if_missing(adb_path, serial, source, adb_move(adb_path, serial, source, target));
}

Result<AdbOutput> adb_mkdir(const std::string& adb_path, const std::string& serial, const std::string& remote_path) {
    return adb_op::device_shell(adb_path, serial, {"mkdir", "-p", files::shell_quote(remote_path)});
}

Result<AdbOutput> adb_pull(const std::string& adb_path, const std::string& serial, const std::string& remote,
                           const std::filesystem::path& local) {
    auto local_arg = adb_op::local_path_arg(local);
    if (!local_arg) return local_arg.error();
    return adb_op::run(adb_path, adb_op::on_device(serial, {"pull", remote, *local_arg}), adb_op::kDefaultLimit);
}

Result<AdbOutput> adb_pull_entry(const std::string& adb_path, const std::string& serial, const std::string& remote,
                                 const std::filesystem::path& local) {
    return unreachable_if_missing(adb_path, serial, remote, adb_pull(adb_path, serial, remote, local));
}

// A failure adb gave no text for gets one naming the two paths. A failed
// push removes what it wrote when the device said beforehand that `remote`
// did not exist (never a file the user had there); when that removal fails,
// the result is an Io error naming the file left behind.
Result<AdbOutput> adb_push(const std::string& adb_path, const std::string& serial, const std::filesystem::path& local,
                           const std::string& remote) {
    auto local_arg = adb_op::local_path_arg(local);
    if (!local_arg) return local_arg.error();
    const auto existed = remote_exists(adb_path, serial, remote);
    if (!existed) return existed.error();
    auto pushed = adb_op::run(adb_path, adb_op::on_device(serial, {"push", *local_arg, remote}), adb_op::kDefaultLimit);
    if (pushed && pushed->exit_code != 0 && pushed->combined_text().empty()) {
        pushed->err =
            "adb push 失败 (exit=" + std::to_string(pushed->exit_code) + ")，没有输出: " + *local_arg + " -> " + remote;
    }
    const bool failed = !pushed || pushed->exit_code != 0;
    if (failed && *existed == false) return remove_partial_file(adb_path, serial, remote, std::move(pushed));
    return pushed;
}

}  // namespace tarvintel_core
