#include "adb/files.h"

#include "adb/op.h"

namespace tarvintel_core {
namespace {

std::string with_trailing_slash(std::string dir) {
    if (dir.empty() || dir.back() != '/') dir.push_back('/');
    return dir;
}

}  // namespace

Result<std::vector<files::FileEntry>> adb_list_dir(const std::string& adb_path, const std::string& serial,
                                                   const std::string& remote_dir) {
    const std::string quoted_dir = files::shell_quote(with_trailing_slash(remote_dir));
    auto run = adb_op::judged(adb_op::device_shell(adb_path, serial, {"ls", "-la", quoted_dir}, adb_op::kListingLimit));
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
