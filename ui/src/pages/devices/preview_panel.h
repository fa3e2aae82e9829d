#pragma once

#include <QWidget>

#include <map>
#include <optional>
#include <string>

#include "device/overview.h"
#include "pages/devices/quick_figures.h"
#include "pages/devices/screen_image.h"

class QLabel;
class QPushButton;

namespace tarvintel_ui::components {
class BusyButton;
class ElidedLabel;
class WidgetStack;
}  // namespace tarvintel_ui::components

namespace tarvintel_ui::pages::devices {

class LayoutBoundary;

// What the preview panel draws; the page fills it on every refresh.
struct PreviewView {
    bool device_online = false;
    bool quick_mirror_running = false;
    bool installing = false;
    bool capturing = false;
    const ScreenPicture* preview = nullptr;  // the last capture, if any
    const std::optional<tarvintel_core::DeviceOverview>* overview = nullptr;
    const std::optional<std::string>* overview_error = nullptr;
    const QuickFigures* figures = nullptr;
};

// The right-hand card of the devices page: the header with its seven
// buttons, the screen area with the quick figures over it, and the device
// information. show_view() writes a PreviewView into it; each part (the
// buttons, the screen, the figures, the information) remembers what it was
// given last and is touched only when its part of the view differs, so a
// result that changed one thing costs that one thing.
class PreviewPanel : public QWidget {
    Q_OBJECT
public:
    explicit PreviewPanel(QWidget* parent = nullptr);

    void show_view(const PreviewView& view);
    // The size, in device pixels, a capture is drawn at now.
    QSize picture_area() const;

signals:
    void quick_mirror_clicked();
    void install_clicked();
    void power_clicked();
    void remote_clicked();
    void screenshot_clicked();
    void refresh_clicked();
    void clear_clicked();

private:
    QWidget* build_header(QWidget* parent);
    QWidget* build_screen_area(QWidget* parent);
    QWidget* build_info(QWidget* parent);
    // The parts shown only once a device is online are built then: the
    // window opens sooner without them.
    QWidget* capture_hint();
    QWidget* build_figures();
    QWidget* build_info_grid();
    void connect_signals();
    void show_buttons(const PreviewView& view);
    void show_screen(const PreviewView& view);
    void show_figures(const PreviewView& view);
    static bool set_figure_text(QLabel* label, const QString& text);
    void show_info(const PreviewView& view);

    // What the parts were last given.
    struct ShownButtons {
        bool online = false;
        bool quick_mirror_running = false;
        bool installing = false;
        bool capturing = false;
        bool operator==(const ShownButtons&) const = default;
    };
    struct ShownScreen {
        bool online = false;
        qint64 picture = 0;  // the capture's cache key, 0 for none
        bool operator==(const ShownScreen&) const = default;
    };
    struct ShownInfo {
        bool online = false;
        std::optional<tarvintel_core::DeviceOverview> overview;
        std::optional<std::string> error;
        bool operator==(const ShownInfo&) const = default;
    };
    std::optional<ShownButtons> shown_buttons_;
    std::optional<ShownScreen> shown_screen_;
    std::optional<ShownInfo> shown_info_;

    components::BusyButton* quick_mirror_ = nullptr;
    components::BusyButton* install_ = nullptr;
    components::BusyButton* power_ = nullptr;
    components::BusyButton* remote_ = nullptr;
    components::BusyButton* screenshot_ = nullptr;
    components::BusyButton* refresh_ = nullptr;
    components::BusyButton* clear_ = nullptr;
    components::WidgetStack* screen_ = nullptr;
    QWidget* empty_offline_ = nullptr;
    QWidget* empty_capture_ = nullptr;
    ScreenImage* image_ = nullptr;
    QWidget* figures_holder_ = nullptr;
    QWidget* figures_ = nullptr;
    QLabel* temperature_ = nullptr;
    QLabel* memory_ = nullptr;
    QLabel* battery_ = nullptr;
    QWidget* info_ = nullptr;
    LayoutBoundary* info_boundary_ = nullptr;
    QLabel* info_message_ = nullptr;
    QWidget* info_grid_ = nullptr;
    std::map<std::string, components::ElidedLabel*> info_values_;
};

}  // namespace tarvintel_ui::pages::devices
