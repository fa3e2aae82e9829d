#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "adb/runner.h"
#include "base/result.h"
#include "device/apps.h"

// Package operations: install, uninstall, data, listing and permissions.
namespace tarvintel_core {

enum class PackageFilter { All, ThirdParty, System };

// "install" with the option flags, 180 s, unjudged.
Result<AdbOutput> adb_install(const std::string& adb_path, const std::string& serial, const std::filesystem::path& apk,
                              const apps::InstallOptions& options);
Result<AdbOutput> adb_uninstall(const std::string& adb_path, const std::string& serial, const std::string& package,
                                bool keep_data);
Result<AdbOutput> adb_clear_data(const std::string& adb_path, const std::string& serial, const std::string& package);
// Exit judged, a blank answer checked against the device's state
// (adb_op::ask_state_if_blank); ThirdParty rows are never system, System rows
// always are.
Result<std::vector<apps::InstalledPackage>> adb_list_packages(const std::string& adb_path, const std::string& serial,
                                                              PackageFilter filter);
// Exit judged; the dump text for apps::parse_dumpsys_package and friends.
Result<std::string> adb_dumpsys_package(const std::string& adb_path, const std::string& serial,
                                        const std::string& package);
Result<AdbOutput> adb_grant_permission(const std::string& adb_path, const std::string& serial,
                                       const std::string& package, const std::string& permission);
Result<AdbOutput> adb_revoke_permission(const std::string& adb_path, const std::string& serial,
                                        const std::string& package, const std::string& permission);

}  // namespace tarvintel_core
