#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "adb/runner.h"
#include "base/result.h"
#include "device/files.h"

// Remote file operations. Remote paths are quoted for the device shell;
// local paths are checked (UTF-8) and kept from looking like options.
namespace tarvintel_core {

// "ls -la" of the folder (a trailing "/" is added when missing), exit judged.
// adb ends a shell cut off by a vanished device with exit 0 and no output,
// and "ls -la" always prints something, so an empty answer is checked
// against the device's state: when that fails, its error is the result. An
// answer with text that holds no entry and no "total" line is no listing:
// an Io error names its first line.
Result<std::vector<files::FileEntry>> adb_list_dir(const std::string& adb_path, const std::string& serial,
                                                   const std::string& remote_dir);
Result<AdbOutput> adb_move(const std::string& adb_path, const std::string& serial, const std::string& source,
                           const std::string& target);
Result<AdbOutput> adb_remove(const std::string& adb_path, const std::string& serial, const std::string& remote_path,
                             bool recursive);
// The delete of one listed entry, judged by the entry: refused (Io) when the
// device says there is no such entry (a name the listing could not show as
// it is, such as one holding a line feed), "rm -f" (or -rf) otherwise, and Io
// when the entry is still there afterwards. The rm run's output is the
// result. A check the device cannot answer (gone, refused) is the error.
Result<AdbOutput> adb_remove_entry(const std::string& adb_path, const std::string& serial,
                                   const std::string& remote_path, bool recursive);
// The rename of one listed entry: a failed "mv" whose source the device says
// is no entry is refused (Io) with the reason delete gives; otherwise the mv
// run's output.
Result<AdbOutput> adb_move_entry(const std::string& adb_path, const std::string& serial, const std::string& source,
                                 const std::string& target);
Result<AdbOutput> adb_mkdir(const std::string& adb_path, const std::string& serial, const std::string& remote_path);
Result<AdbOutput> adb_pull(const std::string& adb_path, const std::string& serial, const std::string& remote,
                           const std::filesystem::path& local);
// The download of one listed entry, judged as adb_move_entry judges a rename.
// It lands under a fresh temporary name beside `local` and replaces `local`
// only when the pull succeeded; a failed one leaves `local` as it was and
// removes the temporary.
Result<AdbOutput> adb_pull_entry(const std::string& adb_path, const std::string& serial, const std::string& remote,
                                 const std::filesystem::path& local);
// A push never destroys what was at `remote`: over a plain file it goes to a
// temporary name in the same folder, moved over the file ("mv -f") after
// success; a failed push of a file that was not on the device removes what
// it left there. When a removal fails, an Io error names the file left.
Result<AdbOutput> adb_push(const std::string& adb_path, const std::string& serial, const std::filesystem::path& local,
                           const std::string& remote);

}  // namespace tarvintel_core
