/*
 * Finds the adb executable by trying the TARVINTEL_ADB variable, the adb_path override of the
 * settings, the tool folders and the build folder, in that order. The answer is kept in memory,
 * keyed on the variable and the override. resolve_adb_path reads the settings and the environment
 * on every call, builds the key, and returns the stored answer under a mutex when the key matches.
 * Otherwise it searches without the lock, logs the outcome and stores both. A miss is stored too,
 * so a missing adb is searched for again only once the key changes.
 */
#include "state/adb_lookup.h"

#include <cstdlib>
#include <mutex>

#include "base/text.h"
#include "process/locations.h"
#include "store/app_log.h"
#include "store/settings.h"

namespace tarvintel_ui {
namespace {

namespace fs = std::filesystem;
using tarvintel_core::LogLevel;

// key stays empty until the first search, so the first call always searches; result may hold a
// stored miss.
struct Memo {
    std::mutex mutex;
    std::optional<std::string> key;
    std::optional<fs::path> result;
};

Memo& memo() {
    static Memo m;
    return m;
}

// The error_code overload turns a failed status check, such as a denied folder, into false instead
// of an exception.
bool is_existing_file(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

std::optional<fs::path> search(const std::string& env_value, const std::optional<std::string>& override_path) {
    // An empty or unset variable is skipped rather than tested as a path.
    if (!env_value.empty() && is_existing_file(env_value)) return fs::path(env_value);
    if (override_path && is_existing_file(*override_path)) return fs::path(*override_path);
    if (auto found = tarvintel_core::find_tool(tarvintel_core::kAdbExecutable)) return found;
    return tarvintel_core::find_in_build_dir(tarvintel_core::kAdbExecutable);
}

std::string joined(const std::vector<std::string>& parts) {
    std::string out;
    for (const std::string& part : parts) {
        if (!out.empty()) out += ' ';
        out += part;
    }
    return out;
}

void log_outcome(const std::optional<fs::path>& found) {
    if (found) {
        tarvintel_core::app_log(LogLevel::Info, "已解析 adb: " + found->string());
        return;
    }
    const auto report = adb_candidate_report(tarvintel_core::tool_dirs_with_build_dir());
    tarvintel_core::app_log(LogLevel::Warn, "未找到 adb；候选：" + joined(report));
}

}  // namespace

std::optional<fs::path> resolve_adb_path() {
    const tarvintel_core::Settings settings = tarvintel_core::Settings::load_from(tarvintel_core::data_dir());
    std::optional<std::string> override_path;
    if (auto value = settings.adb_path_override()) override_path = std::string(*value);
    const char* env = std::getenv("TARVINTEL_ADB");
    const std::string env_value = env != nullptr ? env : "";

    // With TARVINTEL_ADB=/opt/adb and no override, the key is "env=/opt/adb\nadb_path=".
    const std::string key =
        "env=" + tarvintel_core::text::lenient_utf8(env_value) + "\nadb_path=" + override_path.value_or("");
    {
        std::lock_guard lock(memo().mutex);
        if (memo().key == key) return memo().result;
    }
    // The search runs without the lock; a lookup racing with this one may
    // search too, and the later store wins.
    std::optional<fs::path> found = search(env_value, override_path);
    log_outcome(found);
    std::lock_guard lock(memo().mutex);
    memo().key = key;
    memo().result = found;
    return found;
}

fs::path resolve_adb_path_or_bare_name() {
    if (auto found = resolve_adb_path()) return *found;
    tarvintel_core::app_log(LogLevel::Warn, "未解析到 adb 可执行文件，暂退化为 PATH 中的 `adb`");
    return fs::path(tarvintel_core::kAdbExecutable);
}

std::vector<std::string> adb_candidate_report(const std::vector<fs::path>& dirs) {
    std::vector<std::string> report;
    report.reserve(dirs.size());
    for (const fs::path& dir : dirs) {
        const fs::path candidate = dir / tarvintel_core::kAdbExecutable;
        report.push_back(candidate.string() + "(" + (is_existing_file(candidate) ? "存在" : "不存在") + ")");
    }
    return report;
}

}  // namespace tarvintel_ui
