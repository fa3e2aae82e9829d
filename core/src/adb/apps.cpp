/*
 * Builds adb command lines for package operations and hands them to adb_op's runners. Install and
 * uninstall run as adb subcommands on the device named by serial; the rest run as device shell
 * commands, with package and permission names passed through shell_quote. Only the listing and the
 * dumpsys judge the exit code; the others return the raw AdbOutput for the caller to judge. The
 * listing is parsed by apps::parse_package_list, and for a filtered listing each row's system flag
 * is then overridden from the filter.
 */
#include "adb/apps.h"

#include <optional>

#include "adb/op.h"
#include "device/files.h"

namespace tarvintel_core {
namespace {

using files::shell_quote;

// Maps the filter to pm's options: -3 for third-party, -s for system, neither for All, each
// keeping -f; All falls out of the switch to the last return.
const char* list_command(PackageFilter filter) {
    switch (filter) {
    case PackageFilter::ThirdParty: return "pm list packages -f -3";
    case PackageFilter::System: return "pm list packages -f -s";
    case PackageFilter::All: break;
    }
    return "pm list packages -f";
}

// The filter decides the system flag where it says which kind was listed.
std::optional<bool> forced_system_flag(PackageFilter filter) {
    switch (filter) {
    case PackageFilter::ThirdParty: return false;
    case PackageFilter::System: return true;
    case PackageFilter::All: break;
    }
    return std::nullopt;
}

}  // namespace

Result<AdbOutput> adb_install(const std::string& adb_path, const std::string& serial, const std::filesystem::path& apk,
                              const apps::InstallOptions& options) {
    // A path that local_path_arg rejects returns its error before adb runs.
    auto apk_arg = adb_op::local_path_arg(apk);
    if (!apk_arg) return apk_arg.error();
    std::vector<std::string> args{"install"};
    // Option flags sit between "install" and the apk argument, in the order install_flags returns
    // them.
    for (auto& flag : apps::install_flags(options)) args.push_back(std::move(flag));
    args.push_back(*apk_arg);
    // Install runs under kInstallLimit rather than the default limit used by the other
    // subcommands.
    return adb_op::run(adb_path, adb_op::on_device(serial, std::move(args)), adb_op::kInstallLimit);
}

Result<AdbOutput> adb_uninstall(const std::string& adb_path, const std::string& serial, const std::string& package,
                                bool keep_data) {
    std::vector<std::string> args{"uninstall"};
    // With keep_data, "-k" goes before the package name.
    if (keep_data) args.push_back("-k");
    args.push_back(package);
    return adb_op::run(adb_path, adb_op::on_device(serial, std::move(args)), adb_op::kDefaultLimit);
}

Result<AdbOutput> adb_clear_data(const std::string& adb_path, const std::string& serial, const std::string& package) {
    return adb_op::device_shell(adb_path, serial, {"pm", "clear", shell_quote(package)});
}

Result<std::vector<apps::InstalledPackage>> adb_list_packages(const std::string& adb_path, const std::string& serial,
                                                              PackageFilter filter) {
    // The exit code is judged first, then a blank answer is checked against the device's state; a
    // failure from either returns before any parsing.
    auto run = adb_op::ask_state_if_blank(
        adb_path, serial, adb_op::judged(adb_op::device_shell(adb_path, serial, {list_command(filter)})));
    if (!run) return run.error();
    auto packages = apps::parse_package_list(run->out);
    // For example, System sets is_system to true on every parsed row, whatever the parser read.
    if (const auto system = forced_system_flag(filter)) {
        for (auto& package : packages) package.is_system = *system;
    }
    return packages;
}

Result<std::string> adb_dumpsys_package(const std::string& adb_path, const std::string& serial,
                                        const std::string& package) {
    auto run = adb_op::judged(adb_op::device_shell(adb_path, serial, {"dumpsys", "package", shell_quote(package)}));
    if (!run) return run.error();
    // Moves the output text out of the result rather than copying it.
    return std::move(run->out);
}

Result<AdbOutput> adb_grant_permission(const std::string& adb_path, const std::string& serial,
                                       const std::string& package, const std::string& permission) {
    return adb_op::device_shell(adb_path, serial, {"pm", "grant", shell_quote(package), shell_quote(permission)});
}

Result<AdbOutput> adb_revoke_permission(const std::string& adb_path, const std::string& serial,
                                        const std::string& package, const std::string& permission) {
    return adb_op::device_shell(adb_path, serial, {"pm", "revoke", shell_quote(package), shell_quote(permission)});
}

}  // namespace tarvintel_core
