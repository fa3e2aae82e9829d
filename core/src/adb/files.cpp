#include "adb/files.h"

#include <chrono>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "adb/op.h"
#include "base/core_error.h"
#include "base/temporary_name.h"
#include "base/text.h"
#include "base/unicode.h"

namespace tarvintel_core {
namespace {

std::string with_trailing_slash(std::string dir) {
    if (dir.empty() || dir.back() != '/') dir.push_back('/');
    return dir;
}

bool is_blank(std::string_view text) { return text.find_first_not_of(" \t\r\n") == std::string_view::npos; }

// How much of an unreadable answer an error quotes.
constexpr size_t kShownLineChars = 60;

// Why an operation on a listed entry cannot reach it.
constexpr const char* kUnreachableEntry = "找不到该条目，名称中可能含有换行或设备无法列出的字符，请在终端中处理";

// The device's "ls -d" (or "ls -ld", which adds the type) of one path: it
// names the path when there is an entry (a dangling link counts).
Result<AdbOutput> list_entry(const std::string& adb_path, const std::string& serial, const std::string& remote_path,
                             const char* flags, std::chrono::seconds limit) {
    return adb_op::ask_state_if_blank(
        adb_path, serial,
        adb_op::device_shell(adb_path, serial, {"ls", flags, files::shell_quote(remote_path)}, limit));
}

bool names_an_entry(const AdbOutput& run) { return run.exit_code == 0 && !is_blank(run.out); }

// Only this answer means that nothing is at the path; a gone device, a
// refused permission or a dead server say something else.
bool says_no_such_entry(const AdbOutput& run) {
    return run.exit_code != 0 && run.combined_text().find("No such file or directory") != std::string::npos;
}

// Whether the path names an entry. Any answer but the entry or "No such file
// or directory" is an error in adb's own words.
Result<bool> entry_exists(const std::string& adb_path, const std::string& serial, const std::string& remote_path) {
    auto run = list_entry(adb_path, serial, remote_path, "-d", adb_op::kQuickLimit);
    if (!run) return run.error();
    if (names_an_entry(*run)) return true;
    if (says_no_such_entry(*run)) return false;
    if (run->exit_code == 0) return CoreError::io("设备没有回答 " + remote_path + " 是否存在");
    return adb_op::judged(std::move(run)).error();
}

// What stands at a push's target, as far as the device's answer tells.
enum class PushTarget { Missing, File, Other, Unclear };

Result<PushTarget> push_target(const std::string& adb_path, const std::string& serial, const std::string& remote) {
    // A push's own limit: the check is part of the push.
    auto run = list_entry(adb_path, serial, remote, "-ld", adb_op::kDefaultLimit);
    if (!run) return run.error();
    if (names_an_entry(*run)) {
        return unicode::trim_start(run->out).substr(0, 1) == "-" ? PushTarget::File : PushTarget::Other;
    }
    return says_no_such_entry(*run) ? PushTarget::Missing : PushTarget::Unclear;
}

bool failed(const Result<AdbOutput>& run) { return !run || run->exit_code != 0; }

// What a failed push is told by: adb's error, or its output's text.
std::string push_failure_text(const Result<AdbOutput>& pushed) {
    return pushed ? pushed->combined_text() : pushed.error().fmt();
}

// The push failed and may have left the beginning of a file at `partial`
// that was not there before: it is removed, and when that fails too (the
// adb server or the device gone with the push), the failure names the file
// left behind.
Result<AdbOutput> remove_partial_file(const std::string& adb_path, const std::string& serial,
                                      const std::string& partial, Result<AdbOutput> pushed) {
    const auto removed = adb_op::judged(adb_remove(adb_path, serial, partial, false));
    if (removed) return pushed;
    return CoreError::io(push_failure_text(pushed) + "；设备上可能留下了不完整的文件 " + partial + "，删除失败：" +
                         removed.error().fmt());
}

// One "push" of `local_arg` to `to`; a failure adb gave no text for gets one
// naming the local file and `shown_remote`, the path the user asked for.
Result<AdbOutput> push_to(const std::string& adb_path, const std::string& serial, const std::string& local_arg,
                          const std::string& to, const std::string& shown_remote) {
    auto pushed = adb_op::run(adb_path, adb_op::on_device(serial, {"push", local_arg, to}), adb_op::kDefaultLimit);
    if (pushed && pushed->exit_code != 0 && pushed->combined_text().empty()) {
        pushed->err = "adb push 失败 (exit=" + std::to_string(pushed->exit_code) + ")，没有输出: " + local_arg +
                      " -> " + shown_remote;
    }
    return pushed;
}

// A push over the user's file goes to a temporary name in the same folder
// and replaces the file only once it arrived whole, so a push cut off midway
// leaves the old file as it was.
Result<AdbOutput> push_over_file(const std::string& adb_path, const std::string& serial, const std::string& local_arg,
                                 const std::string& remote) {
    const std::string name = remote.substr(remote.rfind('/') + 1);
    const std::string temporary = files::join_path(files::parent_dir(remote), temporary_name(name));
    auto pushed = push_to(adb_path, serial, local_arg, temporary, remote);
    if (failed(pushed)) return remove_partial_file(adb_path, serial, temporary, std::move(pushed));
    auto moved =
        adb_op::device_shell(adb_path, serial, {"mv", "-f", files::shell_quote(temporary), files::shell_quote(remote)});
    if (failed(moved)) return remove_partial_file(adb_path, serial, temporary, std::move(moved));
    return pushed;
}

// A failed run on a listed entry that the device finds no entry at says
// why; any other run is handed back unchanged, also when the device cannot
// be asked (its own error then tells).
Result<AdbOutput> unreachable_if_missing(const std::string& adb_path, const std::string& serial,
                                         const std::string& remote_path, Result<AdbOutput> run) {
    if (!run || run->exit_code == 0) return run;
    auto exists = entry_exists(adb_path, serial, remote_path);
    if (exists && !*exists) return CoreError::io(kUnreachableEntry);
    return run;
}

// Moves a complete download over its target; the temporary goes either way.
Result<void> replace_with(const std::filesystem::path& temporary, const std::filesystem::path& target) {
    std::error_code ec;
    std::filesystem::rename(temporary, target, ec);
    if (!ec) return {};
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    return CoreError::io("无法用下载的文件替换 " + target.string() + "：" + os_error_description(ec.value()));
}

}  // namespace

Result<std::vector<files::FileEntry>> adb_list_dir(const std::string& adb_path, const std::string& serial,
                                                   const std::string& remote_dir) {
    const std::string quoted_dir = files::shell_quote(with_trailing_slash(remote_dir));
    auto run = adb_op::ask_state_if_blank(
        adb_path, serial,
        adb_op::judged(adb_op::device_shell(adb_path, serial, {"ls", "-la", quoted_dir}, adb_op::kListingLimit)));
    if (!run) return run.error();
    auto entries = files::parse_ls_output(run->out);
    if (entries.empty() && !files::is_listing_text(run->out)) {
        return CoreError::io("无法读取目录列表：" + text::first_shown_line(run->out, kShownLineChars));
    }
    return entries;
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
    auto temporary = reserve_temporary_beside(local);
    if (!temporary) return temporary.error();
    auto pulled = unreachable_if_missing(adb_path, serial, remote, adb_pull(adb_path, serial, remote, *temporary));
    if (failed(pulled)) {
        std::error_code ignored;
        std::filesystem::remove(*temporary, ignored);
        return pulled;
    }
    auto replaced = replace_with(*temporary, local);
    if (!replaced) return replaced.error();
    return pulled;
}

// A failed push of a new file removes what it wrote; a push over a file the
// user had goes through a temporary name (push_over_file). A push whose
// target the device could not tell, or that is not a plain file (a folder
// takes the file in, as adb does), runs as it is.
Result<AdbOutput> adb_push(const std::string& adb_path, const std::string& serial, const std::filesystem::path& local,
                           const std::string& remote) {
    auto local_arg = adb_op::local_path_arg(local);
    if (!local_arg) return local_arg.error();
    const auto target = push_target(adb_path, serial, remote);
    if (!target) return target.error();
    if (*target == PushTarget::File) return push_over_file(adb_path, serial, *local_arg, remote);
    auto pushed = push_to(adb_path, serial, *local_arg, remote, remote);
    if (failed(pushed) && *target == PushTarget::Missing) {
        return remove_partial_file(adb_path, serial, remote, std::move(pushed));
    }
    return pushed;
}

}  // namespace tarvintel_core
