#pragma once

#include <QString>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "adb/runner.h"
#include "base/result.h"
#include "device/apps.h"
#include "pages/devices/page_notice.h"

class QWidget;

// Installing a package file on the selected device from the devices page.
namespace tarvintel_ui::pages::devices {

// The file name of the path (invalid bytes replaced), or the whole path
// when it has none.
std::string apk_display_name(const std::filesystem::path& path);

// Replace only: adb gets the single option "-r".
tarvintel_core::apps::InstallOptions page_install_options();

struct InstallReport {
    PageNotice notice;
    std::optional<std::string> toast;  // shown on success only
};

// The outcome of "adb install": the exit code alone decides.
InstallReport judge_install(const std::string& display_name,
                            const tarvintel_core::Result<tarvintel_core::AdbOutput>& outcome);

// Asks for one package file without blocking and hands the chosen path (or
// none on cancel) to `done`, later, on the UI thread. The default shows a
// file dialog over `window` with the one filter "Android 应用 (*.apk)".
using ApkPicked = std::function<void(std::optional<std::filesystem::path>)>;
using ApkPicker = std::function<void(QWidget* window, ApkPicked done)>;

void pick_apk_file(QWidget* window, ApkPicked done);
// Replaces the picker (tests); an empty function restores the default.
// Returns the previous one.
ApkPicker set_apk_picker(ApkPicker picker);

}  // namespace tarvintel_ui::pages::devices
