#include "device/files.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "base/columns.h"
#include "base/numbers.h"
#include "base/text.h"
#include "base/unicode.h"

namespace tarvintel_core::files {
namespace {

// The first columns of a line, as views into it.
struct Columns {
    static constexpr size_t kMax = 8;
    std::array<std::string_view, kMax> words;
    size_t count = 0;

    size_t start(std::string_view line, size_t index) const {
        return static_cast<size_t>(words[index].data() - line.data());
    }
    size_t end(std::string_view line, size_t index) const { return start(line, index) + words[index].size(); }
};

// Whether `s` holds at least `n` UTF-8 characters.
bool has_code_points(std::string_view s, size_t n) {
    if (s.size() < n) return false;
    size_t count = 0;
    for (char c : s) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count >= n;
}

bool is_permissions(std::string_view column) {
    static constexpr std::string_view kTypes = "bcdlps-";
    if (column.size() < 10 || kTypes.find(column.front()) == std::string_view::npos) return false;
    // Ten ASCII bytes are ten characters; that is every real listing.
    uint64_t head;
    std::memcpy(&head, column.data(), sizeof head);
    if (((head & 0x8080808080808080u) |
         ((static_cast<unsigned char>(column[8]) | static_cast<unsigned char>(column[9])) & 0x80u)) == 0)
        return true;
    return has_code_points(column, 10);
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_iso_date(std::string_view s) {
    if (s.size() != 10 || s[4] != '-' || s[7] != '-') return false;
    for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (!is_digit(s[i])) return false;
    return true;
}

bool is_month(std::string_view s) {
    static constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    return std::find(kMonths.begin(), kMonths.end(), s) != kMonths.end();
}

// Index of the last date column (7 for ISO dates, 8 for month layouts,
// counting from 0 as 6 and 7); none when the sixth column is no date.
std::optional<size_t> last_date_column(std::string_view sixth) {
    if (is_iso_date(sixth)) return 6;
    if (is_month(sixth)) return 7;
    return std::nullopt;
}

// The texts of one listing line, as views into it.
struct LsLine {
    std::string_view name;
    std::string_view permissions;
    std::string_view owner;
    std::string_view group;
    std::string_view size;
    std::string_view modified;
    std::optional<std::string_view> link_target;
};

// Reads one line into `fields`; false when the line is no entry. `columns`
// and `fields` are the caller's, reused from line to line: clearing them
// per line costs more than reading most lines.
bool read_ls_line(std::string_view raw_line, Columns& columns, LsLine& fields) {
    const std::string_view line = unicode::trim_end(raw_line);
    // Only the columns up to the last date are split; the name is the rest
    // of the line, so its own words need no scan.
    columns.count = columns::split(line, columns.words.data(), 7);
    if (columns.count < 7) return false;
    const std::string_view permissions = columns.words[0];
    if (!is_permissions(permissions)) return false;
    const std::optional<size_t> last_date = last_date_column(columns.words[5]);
    if (!last_date) return false;
    if (*last_date == 7) {
        if (columns::split(line.substr(columns.end(line, 6)), &columns.words[7], 1) == 0) return false;
        columns.count = 8;
    }
    size_t name_start = columns.end(line, *last_date);
    while (name_start < line.size() && columns::is_column_space(line[name_start])) ++name_start;
    if (name_start == line.size()) return false;

    const std::string_view name_text = unicode::trim(line.substr(name_start));
    fields.name = name_text;
    fields.link_target.reset();
    if (const size_t arrow = name_text.find(" -> "); arrow != std::string_view::npos) {
        fields.name = unicode::trim_end(name_text.substr(0, arrow));
        if (fields.name.empty()) return false;
        fields.link_target = unicode::trim(name_text.substr(arrow + 4));
    }
    fields.permissions = permissions;
    fields.owner = columns.words[2];
    fields.group = columns.words[3];
    fields.size = columns.words[4];
    fields.modified = line.substr(columns.start(line, 5), columns.end(line, *last_date) - columns.start(line, 5));
    return true;
}

// Builds the record with each text constructed in place.
FileEntry to_entry(const LsLine& line) {
    const char type = line.permissions.front();
    return FileEntry{std::string(line.name),
                     std::string(line.permissions),
                     std::string(line.owner),
                     std::string(line.group),
                     numbers::parse_u64(line.size).value_or(0),
                     std::string(line.modified),
                     line.link_target ? std::optional<std::string>(std::in_place, *line.link_target) : std::nullopt,
                     type == 'd',
                     type == 'l'};
}

// The order key of one entry: its first sixteen lower-cased bytes packed
// big-endian and zero-padded, so that most comparisons need no memcmp; where
// they tie, the whole lower-cased name decides. Zero padding keeps the packed
// order that of the byte strings: a shorter key that ties there is a prefix.
struct SortKey {
    uint64_t head = 0;
    uint64_t tail = 0;
    size_t index = 0;  // of the entry
    bool is_dir = false;
};

uint64_t pack_big_endian(std::string_view bytes) {
    uint64_t packed = 0;
    for (size_t i = 0; i < 8; ++i)
        packed = (packed << 8) | (i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0u);
    return packed;
}

SortKey sort_key(bool is_dir, std::string_view lowered, size_t index) {
    SortKey sort_key;
    sort_key.head = pack_big_endian(lowered);
    sort_key.tail = lowered.size() > 8 ? pack_big_endian(lowered.substr(8)) : 0;
    sort_key.index = index;
    sort_key.is_dir = is_dir;
    return sort_key;
}

// Lets emplace_back construct the record straight in the vector's storage
// from to_entry's result, with no temporary to move from.
struct EntryBuilder {
    const LsLine& line;
    operator FileEntry() const { return to_entry(line); }
};

}  // namespace

bool is_listing_text(std::string_view answer) {
    if (unicode::trim(answer).empty()) return true;
    bool has_total = false;
    text::for_each_line(answer, 0, [&has_total](std::string_view line) {
        has_total = text::starts_with(text::trim_ascii(line), "total ");
        return !has_total;
    });
    return has_total;
}

std::vector<FileEntry> parse_ls_output(std::string_view text) {
    // Listing lines are rarely shorter than 48 bytes.
    std::vector<FileEntry> entries;
    entries.reserve(text.size() / 48 + 1);
    Columns columns;
    LsLine line;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        if (read_ls_line(text.substr(start, end - start), columns, line)) entries.emplace_back(EntryBuilder{line});
        start = end + 1;
    }
    return entries;
}

void sort_entries(std::vector<FileEntry>& entries) {
    // All lower-cased names in one buffer; `bounds` holds where each ends.
    std::string lowered;
    size_t total = 0;
    for (const FileEntry& entry : entries) total += entry.name.size();
    lowered.reserve(total + total / 4);
    std::vector<size_t> bounds;
    bounds.reserve(entries.size() + 1);
    bounds.push_back(0);
    for (const FileEntry& entry : entries) {
        unicode::append_lower(entry.name, lowered);
        bounds.push_back(lowered.size());
    }
    const auto lowered_name = [&](size_t i) {
        return std::string_view(lowered).substr(bounds[i], bounds[i + 1] - bounds[i]);
    };
    std::vector<SortKey> keys;
    keys.reserve(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) keys.push_back(sort_key(entries[i].is_dir, lowered_name(i), i));
    std::stable_sort(keys.begin(), keys.end(), [&](const SortKey& a, const SortKey& b) {
        if (a.is_dir != b.is_dir) return a.is_dir;
        if (a.head != b.head) return a.head < b.head;
        if (a.tail != b.tail) return a.tail < b.tail;
        if (const int c = lowered_name(a.index).compare(lowered_name(b.index)); c != 0) return c < 0;
        return entries[a.index].name < entries[b.index].name;
    });
    std::vector<FileEntry> sorted;
    sorted.reserve(entries.size());
    for (const SortKey& key : keys) sorted.push_back(std::move(entries[key.index]));
    entries = std::move(sorted);
}

std::string shell_quote(std::string_view value) {
    std::string quoted;
    quoted.reserve(value.size() + 2);
    quoted.push_back('\'');
    for (char c : value) {
        if (c == '\'') quoted.append("'\\''");
        else quoted.push_back(c);
    }
    quoted.push_back('\'');
    return quoted;
}

std::vector<Breadcrumb> breadcrumbs(std::string_view path) {
    std::vector<Breadcrumb> crumbs{{"/", "/"}};
    std::string prefix;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        const std::string_view segment = path.substr(start, end - start);
        if (!segment.empty()) {
            prefix.push_back('/');
            prefix.append(segment);
            crumbs.push_back({std::string(segment), prefix});
        }
        start = end + 1;
    }
    return crumbs;
}

std::string parent_dir(std::string_view path) {
    while (!path.empty() && path.back() == '/') path.remove_suffix(1);
    const size_t slash = path.rfind('/');
    if (slash == std::string_view::npos || slash == 0) return "/";
    return std::string(path.substr(0, slash));
}

std::string join_path(std::string_view folder, std::string_view name) {
    while (!folder.empty() && folder.back() == '/') folder.remove_suffix(1);
    while (!name.empty() && name.front() == '/') name.remove_prefix(1);
    if (name.empty()) return folder.empty() ? "/" : std::string(folder);
    std::string joined(folder);
    joined.push_back('/');
    joined.append(name);
    return joined;
}

std::string format_size(uint64_t bytes) {
    if (bytes < 1024) return std::to_string(bytes) + " B";
    static constexpr std::array<const char*, 4> kUnits = {"KB", "MB", "GB", "TB"};
    double value = static_cast<double>(bytes) / 1024.0;
    size_t unit = 0;
    while (value >= 1024.0 && unit + 1 < kUnits.size()) {
        value /= 1024.0;
        ++unit;
    }
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.1f %s", value, kUnits[unit]);
    return buffer;
}

}  // namespace tarvintel_core::files
