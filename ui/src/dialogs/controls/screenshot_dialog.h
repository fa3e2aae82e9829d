#pragma once

#include <QPixmap>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "base/result.h"
#include "dialogs/controls/screenshot_capture.h"
#include "store/screenshot_config.h"

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace tarvintel_ui {
class AppState;
}

namespace tarvintel_ui::components {
class ElidedLabel;
class FittedImage;
}  // namespace tarvintel_ui::components

namespace tarvintel_ui::dialogs {

class AutoCaptureLoop;

// One captured image: the preview and the file written for it.
struct CapturedScreenshot {
    uint64_t number = 0;  // counts the dialog's captures: tells this one from a later one
    std::optional<std::filesystem::path> saved_path;
    std::string png;
    QPixmap image;
    std::optional<std::pair<uint32_t, uint32_t>> size;
};

// "截图": screenshots of the selected device by hand or, while the dialog is
// open and its switch is on, every 2 to 3600 seconds. Every screenshot is
// written as a new PNG file at once; the options live in screenshot.json.
class ScreenshotDialog : public QWidget {
    Q_OBJECT
public:
    static void open(QWidget* window, AppState& state);

private:
    explicit ScreenshotDialog(AppState& state);

    void build_ui();
    QWidget* build_device_row();
    QWidget* build_auto_row();
    QWidget* build_preview();
    QWidget* build_bottom_row();
    void connect_signals();
    void refresh();

    // The trimmed folder of the options, else the default screenshot folder.
    std::filesystem::path target_dir() const;
    void save_config();

    void capture();
    void apply_capture_result(tarvintel_core::Result<CaptureOutcome> result);
    // Writes the shot as a new file off the UI thread; the outcome shows when it arrives.
    void save_to_file();
    void apply_save_result(uint64_t shot, tarvintel_core::Result<std::filesystem::path> saved);
    void reveal_in_explorer();
    void open_dir();
    void clear();
    void set_auto_capture(bool on);
    // Runs the loop exactly while the switch is on.
    void follow_auto_switch();
    void auto_capture_tick();
    void set_interval();
    void on_interval_enter();
    void on_dir_input(const QString& text);
    void set_status(const QString& text);

    AppState& state_;
    // Before config_: its load may set a damaged file aside and say so here.
    std::optional<std::string> config_set_aside_;
    tarvintel_core::AutoScreenshotConfig config_;
    std::optional<QString> status_;
    std::optional<CapturedScreenshot> last_shot_;
    uint64_t shots_taken_ = 0;
    AutoCaptureLoop* auto_task_ = nullptr;  // a child: closing the dialog stops it
    bool busy_ = false;

    QLabel* device_text_ = nullptr;
    QPushButton* capture_ = nullptr;
    QCheckBox* auto_switch_ = nullptr;
    QLineEdit* interval_input_ = nullptr;
    QLineEdit* dir_input_ = nullptr;
    QStackedWidget* previews_ = nullptr;
    QFrame* empty_preview_ = nullptr;
    QLabel* empty_text_ = nullptr;
    QWidget* shot_preview_ = nullptr;
    components::FittedImage* image_ = nullptr;
    QLabel* size_line_ = nullptr;
    components::ElidedLabel* saved_line_ = nullptr;
    QPushButton* reveal_ = nullptr;
    components::ElidedLabel* status_text_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* clear_ = nullptr;
};

}  // namespace tarvintel_ui::dialogs
