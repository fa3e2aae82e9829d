#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "pages/devices/page_notice.h"

// The devices page's own mirroring child, started with the saved mirroring
// options for one device and watched by the page's 2-second tick.
namespace tarvintel_ui::pages::devices {

class QuickMirror {
public:
    struct StartReport {
        PageNotice notice;
        bool tool_missing = false;  // the page then shows the hint dialog
        // mirror.json was damaged and set aside: the sentence for the user.
        std::optional<std::string> settings_set_aside;
    };

    QuickMirror();
    // Stops a running child (kill, wait, join its readers).
    ~QuickMirror();
    QuickMirror(const QuickMirror&) = delete;
    QuickMirror& operator=(const QuickMirror&) = delete;

    // A child is held (it may have ended since the last check).
    bool running() const;
    // Stops and releases the held child: "极速投屏已停止".
    PageNotice stop();
    // Starts the mirroring tool for `serial` with mirror.json of `data_dir`.
    StartReport start(const std::string& serial, const std::filesystem::path& data_dir);
    // When the held child has exited: releases it and reports how it ended.
    std::optional<PageNotice> take_if_ended();

    // The text of the dialog shown when the tool is missing.
    static std::string missing_tool_hint(const std::filesystem::path& data_dir);

private:
    struct Child;
    std::unique_ptr<Child> child_;
};

}  // namespace tarvintel_ui::pages::devices
