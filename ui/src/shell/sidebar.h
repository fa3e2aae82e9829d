/*
 * Declares the sidebar's three widgets. NavItem is a custom-painted button for one route.
 * DeviceCard is a clickable frame describing the active device. Sidebar holds one NavItem per
 * navigation route plus a DeviceCard, and re-emits their clicks as its own signals.
 */
#pragma once

#include <QAbstractButton>
#include <QFrame>
#include <QWidget>
#include <array>
#include <optional>

#include "shell/route.h"
#include "state/app_state.h"
#include "theme/palette.h"

class QLabel;

namespace tarvintel_ui::components {
class ElidedLabel;
}

namespace tarvintel_ui::shell {

// One navigation entry: icon and label, an accent bar while active.
class NavItem : public QAbstractButton {
    Q_OBJECT
public:
    NavItem(Route route, QWidget* parent);
    Route route() const { return route_; }
    void set_active(bool active);
    bool is_active() const { return active_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    Route route_;
    // active_ is set by Sidebar::set_route. hovered_ follows the pointer between enter and leave
    // events. Both choose the colours in paintEvent.
    bool active_ = false;
    bool hovered_ = false;
};

// The card at the sidebar's foot with the active device.
class DeviceCard : public QFrame {
    Q_OBJECT
public:
    explicit DeviceCard(QWidget* parent);
    void set_device(const std::optional<SidebarDevice>& device);
    QString name_text() const;
    QString detail_text() const;

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void restyle();

    // The last device passed to set_device. restyle reads it to choose the background and dot
    // colours.
    std::optional<SidebarDevice> device_;
    // Set on enter and cleared on leave. It switches the card's border to the accent colour.
    bool hovered_ = false;
    QWidget* dot_ = nullptr;
    components::ElidedLabel* name_ = nullptr;
    components::ElidedLabel* detail_ = nullptr;
};

// The page list on the left of the window and the current-device card.
class Sidebar : public QFrame {
    Q_OBJECT
public:
    explicit Sidebar(QWidget* parent = nullptr);

    void set_route(Route route);
    void set_device(const std::optional<SidebarDevice>& device);
    NavItem* item(Route route) const;

signals:
    void route_clicked(Route route);
    void device_card_clicked();

private:
    void build_ui();
    void connect_signals();

    // One entry per navigation route, in kNavigationRoutes order. The array is filled in build_ui
    // before connect_signals runs.
    std::array<NavItem*, kNavigationRoutes.size()> items_{};
    DeviceCard* card_ = nullptr;
};

}  // namespace tarvintel_ui::shell
