#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Installed packages, install flags and the package dump of the apps page.
namespace tarvintel_core::apps {

struct InstalledPackage {
    std::string package;
    std::optional<std::string> apk_path;
    std::optional<std::string> label;
    std::optional<std::string> version_name;
    std::optional<uint64_t> version_code;
    std::optional<uint32_t> uid;
    bool is_system = false;

    bool operator==(const InstalledPackage&) const = default;
};

struct InstallOptions {
    bool replace = false;  // reinstall keeping data
    bool allow_downgrade = false;
    bool grant_permissions = false;  // grant all runtime permissions
    bool install_to_sd = false;      // external storage
};

struct DumpsysAppDetails {
    std::optional<std::string> version_name;
    std::optional<uint64_t> version_code;
    std::optional<uint32_t> uid;

    bool operator==(const DumpsysAppDetails&) const = default;
};

// One requested runtime permission.
struct PermissionState {
    std::string name;  // full name, e.g. android.permission.CAMERA
    bool granted = false;
    bool runtime = false;

    bool operator==(const PermissionState&) const = default;
};

// Reads "pm list packages -f" (also with -3 or -s), in the order of the text.
std::vector<InstalledPackage> parse_package_list(std::string_view text);

// The adb install flags between "install" and the APK path.
std::vector<std::string> install_flags(const InstallOptions& options);

// Versions and user id from "dumpsys package <name>"; first value wins.
DumpsysAppDetails parse_dumpsys_package(std::string_view text);

// The first "runtime permissions:" section of the same dump.
std::vector<PermissionState> parse_runtime_permissions(std::string_view text);

// The Chinese label of a common permission, else its last name part.
std::string permission_label(std::string_view permission_name);

}  // namespace tarvintel_core::apps
