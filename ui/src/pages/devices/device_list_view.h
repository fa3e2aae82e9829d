#pragma once

#include <QListView>
#include <QPersistentModelIndex>

#include <optional>
#include <set>
#include <string>

#include "pages/devices/device_sections.h"

namespace tarvintel_ui::pages::devices {

class DeviceListModel;

// The left column's list ("devices-list"): the three sections in one model,
// painted by a delegate. A click on a device row's main area reports
// row_clicked, one on its edit button detail_clicked; each carries a copy of
// the row's serial. From the keyboard the arrows, Home, End and the page keys
// move the current row over the device rows (headers are skipped), Enter
// reports it as a click does, and the menu key or Shift+F10 as a click on
// its edit button.
class DeviceListView : public QListView {
    Q_OBJECT
public:
    explicit DeviceListView(QWidget* parent = nullptr);

    void show_devices(const DeviceSections& sections, const std::set<std::string>& online,
                      const std::optional<std::string>& selected);
    void show_selected(const std::optional<std::string>& selected);

signals:
    void row_clicked(const std::string& serial);
    void detail_clicked(const std::string& serial);

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void dataChanged(const QModelIndex& top_left, const QModelIndex& bottom_right,
                     const QList<int>& roles = QList<int>()) override;

private:
    QModelIndex device_row_at(const QPoint& position) const;
    bool is_device_row(int row) const;
    // The nearest device row from `from` in steps of `step` (±1), or `fallback`.
    QModelIndex device_row_from(int from, int step, const QModelIndex& fallback) const;
    QModelIndex selected_device_row() const;
    std::string current_serial() const;

    DeviceListModel* model_ = nullptr;
    QPersistentModelIndex pressed_;
};

}  // namespace tarvintel_ui::pages::devices
