#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/exception_text.h"
#include "base/result.h"

namespace tarvintel_core {

enum class StoreProblem { Unreadable, Malformed };

// Store files are small; anything larger is taken for damage.
inline constexpr uint64_t kStoreSizeLimit = 16 * 1024 * 1024;

// The whole file as text: none when it does not exist, an I/O error when it
// cannot be read, is not a regular file (a FIFO, a device, a folder), is
// larger than kStoreSizeLimit or is not valid UTF-8.
Result<std::optional<std::string>> read_store_text(const std::filesystem::path& file);

// Renames a file that could not be used to "<name>.corrupt-YYYYMMDD_HHMMSS"
// (UTC+8, with "-N" added when that name is taken), so that the next save
// does not destroy the only copy. Returns the new path, or none on failure.
std::optional<std::filesystem::path> set_aside_corrupt(const std::filesystem::path& file);

// `parse(text)`, with anything it throws turned into its Parse error.
template <class T, class Parse>
Result<T> parse_guarded(Parse& parse, std::string_view text) {
    try {
        return parse(text);
    } catch (...) {
        return CoreError::parse(current_exception_text());
    }
}

// Reads a store file with `parse` (text -> Result<T>). A missing file gives
// none; an unreadable or malformed one is set aside, reported to
// `on_problem(StoreProblem, const CoreError&, moved_to)` with the path it was
// moved to (none when it could not be moved), and gives none.
template <class T, class Parse, class OnProblem>
std::optional<T> load_store_file(const std::filesystem::path& file, Parse parse, OnProblem on_problem) {
    Result<std::optional<std::string>> text = read_store_text(file);
    if (!text) {
        on_problem(StoreProblem::Unreadable, text.error(), set_aside_corrupt(file));
        return std::nullopt;
    }
    if (!*text) return std::nullopt;
    Result<T> parsed = parse_guarded<T>(parse, std::string_view(**text));
    if (!parsed) {
        on_problem(StoreProblem::Malformed, parsed.error(), set_aside_corrupt(file));
        return std::nullopt;
    }
    return std::move(parsed).value();
}

// How the messages about a store file that could not be used name it, and
// what the program goes on with instead.
struct StoreWording {
    std::string_view what;                          // "设置文件"
    std::string_view instead = "本次使用默认设置";  // what this run uses in its place
};

// Tells of a store file that could not be used: a WARN line in the
// application log naming the file, why, and where it was moved; returns the
// sentence for the user, "<what>已损坏，已另存为 <moved_to>，<instead>".
std::string report_set_aside(const StoreWording& wording, const std::filesystem::path& file, const CoreError& error,
                             const std::optional<std::filesystem::path>& moved_to);

// A store file read by load_store_file: one that could not be used is
// reported (report_set_aside) and its sentence for the user goes to
// `set_aside_notice` when given; none then, as for a missing file.
// `also_on_problem(StoreProblem, const CoreError&)` runs first, for what a
// store tells besides.
template <class T, class Parse, class AlsoOnProblem>
std::optional<T> load_reported_store_file(const std::filesystem::path& file, Parse parse, const StoreWording& wording,
                                          std::optional<std::string>* set_aside_notice, AlsoOnProblem also_on_problem) {
    return load_store_file<T>(file, parse, [&](StoreProblem problem, const CoreError& error, const auto& moved_to) {
        also_on_problem(problem, error);
        std::string notice = report_set_aside(wording, file, error, moved_to);
        if (set_aside_notice) *set_aside_notice = std::move(notice);
    });
}

template <class T, class Parse>
std::optional<T> load_reported_store_file(const std::filesystem::path& file, Parse parse, const StoreWording& wording,
                                          std::optional<std::string>* set_aside_notice) {
    return load_reported_store_file<T>(file, parse, wording, set_aside_notice, [](StoreProblem, const CoreError&) {});
}

}  // namespace tarvintel_core
