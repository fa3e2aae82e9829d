#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "device/files.h"
#include "base/result.h"
#include "process/runner.h"

// Remote file operations. Remote paths are quoted for the device shell;
// local paths are checked (UTF-8) and kept from looking like options.
namespace tarvintel_core {

// "ls -la" of the folder (a trailing "/" is added when missing), exit judged.
Result<std::vector<files::FileEntry>> adb_list_dir(const std::string& adb_path, const std::string& serial,
                                                   const std::string& remote_dir);
Result<AdbOutput> adb_move(const std::string& adb_path, const std::string& serial, const std::string& source,
                           const std::string& target);
Result<AdbOutput> adb_remove(const std::string& adb_path, const std::string& serial, const std::string& remote_path,
                             bool recursive);
Result<AdbOutput> adb_mkdir(const std::string& adb_path, const std::string& serial, const std::string& remote_path);
Result<AdbOutput> adb_pull(const std::string& adb_path, const std::string& serial, const std::string& remote,
                           const std::filesystem::path& local);
Result<AdbOutput> adb_push(const std::string& adb_path, const std::string& serial,
                           const std::filesystem::path& local, const std::string& remote);

}  // namespace tarvintel_core
