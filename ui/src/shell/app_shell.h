#pragma once

#include <QWidget>
#include <array>

#include "shell/route.h"
#include "state/start_queue.h"

class QAction;

namespace tarvintel_ui {
class AppState;
namespace components {
class ErrorBar;
class WidgetStack;
}  // namespace components
}  // namespace tarvintel_ui

namespace tarvintel_ui::shell {

class Sidebar;
class TitleBar;

// The text of the banner shown while no adb executable can be found.
QString adb_banner_message();

// The window's root view: title bar, sidebar, the adb-missing banner and the
// page of the current route. Owns the AppState and the ten pages, which live
// as long as the window. What the pages start at creation (the device-list
// refresh, child processes, loops, indexes) runs, in the order of creation,
// just after the shell's first frame, or before a page is first switched to
// when that comes sooner.
class AppShell : public QWidget {
    Q_OBJECT
public:
    explicit AppShell(QWidget* parent = nullptr);

    AppState& state() { return *state_; }
    Route route() const { return route_; }
    // The pages, in creation (route) order.
    const std::array<QWidget*, kRouteCount>& pages() const { return pages_; }
    QWidget* page(Route route) const { return pages_[static_cast<int>(route)]; }
    QWidget* current_page() const;
    bool banner_visible() const;
    // The nine route actions, in shortcut order; each also moves the focus
    // into its page, to the page's first control.
    const std::array<QAction*, kNavigationRoutes.size()>& route_actions() const { return actions_; }

    void apply_route(Route route);
    void set_route(Route route) { apply_route(route); }
    void show_devices() { apply_route(Route::Devices); }
    void banner_open_settings() { apply_route(Route::Settings); }
    void dismiss_adb_banner();

signals:
    // Only when the route really changes.
    void route_changed(Route route);

protected:
    bool event(QEvent* event) override;

private:
    void install_route_actions();
    void show_from_keyboard(Route route);
    void create_pages();
    void start_pages();
    void build_ui();
    void connect_signals();
    void build_adb_banner();
    void refresh();
    bool adb_present() const;
    bool active_device_connected() const;

    AppState* state_ = nullptr;
    std::array<QWidget*, kRouteCount> pages_{};
    StartQueue starts_;
    bool first_frame_seen_ = false;
    std::array<QAction*, kNavigationRoutes.size()> actions_{};
    Route route_ = Route::Devices;
    bool adb_banner_dismissed_ = false;

    TitleBar* title_bar_ = nullptr;
    Sidebar* sidebar_ = nullptr;
    QWidget* banner_holder_ = nullptr;
    components::ErrorBar* banner_ = nullptr;
    components::WidgetStack* content_ = nullptr;
};

}  // namespace tarvintel_ui::shell
