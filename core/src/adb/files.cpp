#include "adb/files.h"

#include <string_view>

#include "adb/op.h"

namespace tarvintel_core {
namespace {

std::string with_trailing_slash(std::string dir) {
    if (dir.empty() || dir.back() != '/') dir.push_back('/');
    return dir;
}

bool is_blank(std::string_view text) { return text.find_first_not_of(" \t\r\n") == std::string_view::npos; }

// Whether the path names an entry on the device (a dangling link counts);
// an error when adb itself failed.
Result<bool> entry_exists(const std::string& adb_path, const std::string& serial, const std::string& remote_path) {
    auto run = adb_op::device_shell(adb_path, serial, {"ls", "-d", files::shell_quote(remote_path)},
                                    adb_op::kQuickLimit);
    if (!run) return run.error();
    return run->exit_code == 0 && !is_blank(run->out);
}

}  // namespace

Result<std::vector<files::FileEntry>> adb_list_dir(const std::string& adb_path, const std::string& serial,
                                                   const std::string& remote_dir) {
    const std::string quoted_dir = files::shell_quote(with_trailing_slash(remote_dir));
    auto run = adb_op::judged(adb_op::device_shell(adb_path, serial, {"ls", "-la", quoted_dir}, adb_op::kListingLimit));
    if (!run) return run.error();
    if (is_blank(run->out)) {
        auto state = adb_op::judged(adb_op::run(adb_path, adb_op::on_device(serial, {"get-state"}), adb_op::kQuickLimit));
        if (!state) return state.error();
    }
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
    if (!*before) return CoreError::io("找不到该条目，名称中可能含有换行或设备无法列出的字符，请在终端中处理");
    auto removed = adb_remove(adb_path, serial, remote_path, recursive);
    if (!removed || removed->exit_code != 0) return removed;
    auto after = entry_exists(adb_path, serial, remote_path);
    if (!after) return after.error();
    if (*after) return CoreError::io("删除后条目仍然存在");
    return removed;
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

Result<AdbOutput> adb_push(const std::string& adb_path, const std::string& serial,
                           const std::filesystem::path& local, const std::string& remote) {
    auto local_arg = adb_op::local_path_arg(local);
    if (!local_arg) return local_arg.error();
    return adb_op::run(adb_path, adb_op::on_device(serial, {"push", *local_arg, remote}), adb_op::kDefaultLimit);
}

}  // namespace tarvintel_core
