/*
 * Lists processes from /proc: each numeric folder name is parsed as a pid and its stat line turned
 * into a ProcEntry; a process that ends between the listing and the read is skipped.
 */
#include "process/proc_table.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

namespace tarvintel_core {
namespace {

std::optional<pid_t> pid_of_name(const std::string& name) {
    pid_t pid = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), pid);
    // Rejects names such as "self", "12a" or "0", so only pid folders are read.
    if (error != std::errc() || end != name.data() + name.size() || pid <= 0) return std::nullopt;
    return pid;
}

// "pid (comm) state ppid pgrp session ...": the name may hold blanks and
// brackets, so the fields are read after its last ')'.
std::optional<ProcEntry> parse_stat(pid_t pid, const std::string& line) {
    const size_t close = line.rfind(')');
    if (close == std::string::npos) return std::nullopt;
    std::istringstream rest(line.substr(close + 1));
    ProcEntry entry;
    entry.pid = pid;
    // After the last ')' come state, ppid, pgrp and session in that order; "42 (a) b) S 1 42 42
    // ..." gives state 'S', ppid 1, pgid 42 and sid 42.
    if (!(rest >> entry.state >> entry.ppid >> entry.pgid >> entry.sid)) return std::nullopt;
    return entry;
}

}  // namespace

std::optional<ProcEntry> read_proc_entry(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return std::nullopt;
    return parse_stat(pid, line);
}

std::vector<ProcEntry> read_proc_table() {
    std::vector<ProcEntry> table;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::optional<pid_t> pid = pid_of_name(entry.path().filename().string());
        if (!pid) continue;
        if (auto read = read_proc_entry(*pid)) table.push_back(*read);
    }
    return table;
}

}  // namespace tarvintel_core
