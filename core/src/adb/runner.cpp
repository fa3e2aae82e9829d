#include "adb/runner.h"

#include "base/text.h"
#include "process/runner.h"

namespace tarvintel_core {
namespace {

// "no host in" and "unknown host" are how adb rejects an address it cannot
// read, still with exit code 0.
constexpr std::string_view kFailureWords[] = {"failed", "cannot", "unable", "refused", "no host in", "unknown host"};
// Windows socket error numbers for a refused and a timed-out connection.
constexpr std::string_view kFailureCodes[] = {"10061", "10060"};

bool is_address_char(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' || c == ':' ||
           c == '_' || c == '-';
}

// The code occurs as a word of its own, not inside an address such as
// "192.168.1.5:10061".
bool contains_code_word(std::string_view text, std::string_view code) {
    for (size_t at = text.find(code); at != std::string_view::npos; at = text.find(code, at + 1)) {
        const bool free_before = at == 0 || !is_address_char(text[at - 1]);
        const size_t end = at + code.size();
        const bool free_after = end == text.size() || !is_address_char(text[end]);
        if (free_before && free_after) return true;
    }
    return false;
}

}  // namespace

bool contains_failure_word(std::string_view text) {
    const std::string lower = text::ascii_lower(text);
    for (auto word : kFailureWords)
        if (lower.find(word) != std::string::npos) return true;
    for (auto code : kFailureCodes)
        if (contains_code_word(lower, code)) return true;
    return false;
}

bool AdbOutput::succeeded() const {
    return exit_code == 0 && !contains_failure_word(out) && !contains_failure_word(err);
}

std::string AdbOutput::combined_text() const {
    const std::string_view o = text::trim_ascii(out);
    const std::string_view e = text::trim_ascii(err);
    if (!o.empty() && !e.empty()) return std::string(o) + "\n" + std::string(e);
    if (!o.empty()) return std::string(o);
    return std::string(e);
}

Result<AdbOutput> run_adb(const std::string& adb_path, const std::vector<std::string>& args,
                          std::chrono::milliseconds limit) {
    auto run = run_with_timeout(adb_path, args, limit);
    if (!run) return run.error();
    AdbOutput output;
    output.out = text::lenient_utf8(run->out);
    output.err = std::move(run->err);
    output.exit_code = run->exit_code;
    return output;
}

}  // namespace tarvintel_core
