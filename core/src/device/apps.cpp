/*
 * Reads text printed by Android package tools: the lines of "pm list packages", the values and
 * runtime permission section of a "dumpsys package" dump, and builds install flags and permission
 * labels. Dump values are found by scanning for a key that starts a word, and the first value the
 * reader accepts wins. The permission section is found by its exact header line and ends at the
 * first non-blank line indented no deeper than that header. All functions are pure and return
 * empty or absent results when the text does not match.
 */
#include "device/apps.h"

#include <array>
#include <cstring>
#include <utility>

#include "base/numbers.h"
#include "base/text.h"
#include "base/unicode.h"

namespace tarvintel_core::apps {
namespace {

// Whether `text` may start a word at `pos`: the text begins there or the
// character before it is white space.
bool starts_word(std::string_view text, size_t pos) {
    // Rejects a key inside a longer word: in "xversionCode=5" the hit on "versionCode=" is
    // preceded by 'x' and is skipped.
    return pos == 0 || unicode::ends_with_white_space(text.substr(0, pos));
}

// The word that starts at `pos` (up to the next white space).
std::string_view word_at(std::string_view text, size_t pos) { return unicode::first_word(text.substr(pos)); }

// The first word beginning with `key` whose rest gives a value by `read`.
template <class T, class Read>
std::optional<T> first_keyed_value(std::string_view text, std::string_view key, Read read) {
    // Scans hit by hit; when a hit is not at a word start or `read` gives none, the search resumes
    // after it, so a later occurrence of the key can still supply the value.
    size_t from = 0;
    while (from < text.size()) {
        const void* hit = memmem(text.data() + from, text.size() - from, key.data(), key.size());
        if (hit == nullptr) return std::nullopt;
        const size_t pos = static_cast<size_t>(static_cast<const char*>(hit) - text.data());
        // Moving past the key before any check keeps a rejected hit from being found again, so the
        // loop always advances.
        from = pos + key.size();
        if (!starts_word(text, pos)) continue;
        if (std::optional<T> value = read(word_at(text, pos).substr(key.size()))) return value;
    }
    return std::nullopt;
}

// Bytes of leading white space.
size_t indentation(std::string_view line) { return line.size() - unicode::trim_start(line).size(); }

// Offset just past the line that is exactly "runtime permissions:" once
// trimmed, and that line's indentation; none without such a line.
std::optional<std::pair<size_t, size_t>> find_runtime_header(std::string_view text) {
    static constexpr std::string_view kHeader = "runtime permissions:";
    size_t from = 0;
    while (from < text.size()) {
        const void* hit = memmem(text.data() + from, text.size() - from, kHeader.data(), kHeader.size());
        if (hit == nullptr) return std::nullopt;
        const size_t pos = static_cast<size_t>(static_cast<const char*>(hit) - text.data());
        const size_t line_start = pos == 0 ? 0 : text.rfind('\n', pos - 1) + 1;  // npos + 1 is 0
        size_t line_end = text.find('\n', pos);
        if (line_end == std::string_view::npos) line_end = text.size();
        // The whole line is cut out because the header must be the entire trimmed line: "runtime
        // permissions: x" is passed over and the search goes on after it.
        const std::string_view line = text.substr(line_start, line_end - line_start);
        if (unicode::trim(line) == kHeader) return std::make_pair(line_end + 1, indentation(line));
        from = line_end;
    }
    return std::nullopt;
}

// A line such as "android.permission.CAMERA: granted=true, flags=[...]" gives that name with
// granted true; a line with no "granted=" after its colon is no permission. Every entry read here
// is marked runtime.
std::optional<PermissionState> read_permission(std::string_view line) {
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    const std::string_view name = unicode::trim(line.substr(0, colon));
    const std::string_view rest = line.substr(colon + 1);
    if (name.empty() || rest.find("granted=") == std::string_view::npos) return std::nullopt;
    return PermissionState{std::string(name), rest.find("granted=true") != std::string_view::npos, true};
}

}  // namespace

// With -f a line reads "package:/data/app/base.apk=com.example", giving the path before the last
// '=' and the package after it; the last '=' is used so that an '=' inside the path stays in the
// path. Without '=' the whole rest is the package and apk_path stays absent.
std::vector<InstalledPackage> parse_package_list(std::string_view text) {
    static constexpr std::string_view kPrefix = "package:";
    std::vector<InstalledPackage> packages;
    for (std::string_view raw : text::split_lines(text)) {
        const std::string_view line = unicode::trim(raw);
        if (!text::starts_with(line, kPrefix)) continue;
        const std::string_view rest = line.substr(kPrefix.size());
        std::string_view package = rest;
        std::string_view apk_path;
        if (const size_t eq = rest.rfind('='); eq != std::string_view::npos) {
            apk_path = unicode::trim(rest.substr(0, eq));
            package = rest.substr(eq + 1);
        }
        package = unicode::trim(package);
        if (package.empty()) continue;
        InstalledPackage entry;
        entry.package = std::string(package);
        if (!apk_path.empty()) entry.apk_path = std::string(apk_path);
        packages.push_back(std::move(entry));
    }
    return packages;
}

// Flags come in a fixed order, -r -d -g -s, whatever options are set; none set gives an empty
// list.
std::vector<std::string> install_flags(const InstallOptions& options) {
    std::vector<std::string> flags;
    if (options.replace) flags.emplace_back("-r");
    if (options.allow_downgrade) flags.emplace_back("-d");
    if (options.grant_permissions) flags.emplace_back("-g");
    if (options.install_to_sd) flags.emplace_back("-s");
    return flags;
}

DumpsysAppDetails parse_dumpsys_package(std::string_view text) {
    DumpsysAppDetails details;
    // An empty "versionName=" gives none, so the search moves on to a later occurrence instead of
    // recording an empty name.
    details.version_name = first_keyed_value<std::string>(text, "versionName=", [](std::string_view rest) {
        return rest.empty() ? std::nullopt : std::optional<std::string>(rest);
    });
    details.version_code = first_keyed_value<uint64_t>(text, "versionCode=", numbers::leading_digits_u64);
    details.uid = first_keyed_value<uint32_t>(text, "userId=", numbers::leading_digits_u32);
    return details;
}

std::vector<PermissionState> parse_runtime_permissions(std::string_view text) {
    std::vector<PermissionState> permissions;
    const auto header = find_runtime_header(text);
    if (!header) return permissions;
    const auto [body_start, header_indent] = *header;
    // header_indent is captured by an explicit copy because a structured binding cannot be named
    // directly in a lambda capture.
    text::for_each_line(text, body_start, [&, header_indent = header_indent](std::string_view line) {
        // Blank lines inside the section do not end it.
        if (unicode::trim(line).empty()) return true;
        // With the header indented 4 spaces, permission lines at 6 are read and the first line at
        // 4 or less stops the walk.
        if (indentation(line) <= header_indent) return false;
        if (auto permission = read_permission(line)) permissions.push_back(std::move(*permission));
        return true;
    });
    return permissions;
}

// The short name is the text after the last dot: "android.permission.CAMERA" becomes "CAMERA",
// which the table maps to its label; an unknown "com.example.FOO" returns "FOO", and a name
// without a dot is looked up whole.
std::string permission_label(std::string_view permission_name) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 17> kLabels = {{
        {"ACTIVITY_RECOGNITION", "活动识别"},
        {"BODY_SENSORS", "身体传感器"},
        {"WRITE_CALENDAR", "写入日历"},
        {"READ_CALENDAR", "读取日历"},
        {"POST_NOTIFICATIONS", "通知"},
        {"READ_SMS", "读取短信"},
        {"SEND_SMS", "发送短信"},
        {"CALL_PHONE", "拨打电话"},
        {"READ_PHONE_STATE", "读取电话状态"},
        {"WRITE_EXTERNAL_STORAGE", "写入存储"},
        {"READ_EXTERNAL_STORAGE", "读取存储"},
        {"WRITE_CONTACTS", "写入联系人"},
        {"READ_CONTACTS", "读取联系人"},
        {"ACCESS_COARSE_LOCATION", "粗略定位"},
        {"ACCESS_FINE_LOCATION", "精确定位"},
        {"RECORD_AUDIO", "录音"},
        {"CAMERA", "相机"},
    }};
    const size_t dot = permission_name.rfind('.');
    const std::string_view short_name =
        dot == std::string_view::npos ? permission_name : permission_name.substr(dot + 1);
    for (const auto& [name, label] : kLabels)
        if (name == short_name) return std::string(label);
    return std::string(short_name);
}

}  // namespace tarvintel_core::apps
