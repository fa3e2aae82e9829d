/*
 * Presents the device list as one QListView over a DeviceListModel it creates and owns, painted by
 * DeviceRowDelegate. The view keeps no selection of its own: the highlighted row comes from the
 * model's SelectedRole, while Qt's current index only marks the keyboard row. Every navigation,
 * key and mouse path checks KindRole, so header and empty rows are never reported. A left press
 * stores its row in pressed_, and the release compares against it; a match becomes row_clicked or
 * detail_clicked carrying the row's serial. Enter and the menu key read the same serial through
 * current_serial.
 */
#include "pages/devices/device_list_view.h"

#include <algorithm>

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>

#include "pages/devices/device_list_model.h"
#include "pages/devices/device_row_delegate.h"

namespace tarvintel_ui::pages::devices {

// The model is parented to the view, so it is deleted with the view. show_devices and
// show_selected only forward to it.
DeviceListView::DeviceListView(QWidget* parent) : QListView(parent), model_(new DeviceListModel(this)) {
    setObjectName(QStringLiteral("devices-list"));
    setModel(model_);
    setItemDelegate(new DeviceRowDelegate(this));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // NoSelection keeps Qt from marking rows on click. Only the model's SelectedRole, set through
    // show_devices or show_selected, decides which row looks selected.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::StrongFocus);
    setProperty("paintsOwnFocus", true);  // the delegate rings the current row
    // Mouse tracking delivers moves with no button held, which mouseMoveEvent needs for the
    // cursor. WA_Hover gives the delegate State_MouseOver for the hover fill.
    setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_Hover);
    viewport()->setAutoFillBackground(false);
}

void DeviceListView::show_devices(const DeviceSections& sections, const std::set<std::string>& online,
                                  const std::optional<std::string>& selected) {
    model_->show(sections, online, selected);
}

void DeviceListView::show_selected(const std::optional<std::string>& selected) { model_->select(selected); }

// Over empty space indexAt returns an invalid index, and its KindRole reads as 0. The isValid
// test, not the kind alone, is what rules that case out.
QModelIndex DeviceListView::device_row_at(const QPoint& position) const {
    const QModelIndex index = indexAt(position);
    const auto kind = static_cast<DeviceListModel::Kind>(index.data(DeviceListModel::KindRole).toInt());
    return index.isValid() && kind == DeviceListModel::Kind::Device ? index : QModelIndex();
}

bool DeviceListView::is_device_row(int row) const {
    const QModelIndex index = model_->index(row);
    return static_cast<DeviceListModel::Kind>(index.data(DeviceListModel::KindRole).toInt()) ==
           DeviceListModel::Kind::Device;
}

// The walk stops at either end of the model. For example, with rows header 0, device 1, device 2,
// header 3 and empty 4, from 3 with step 1 finds nothing and returns fallback. From 3 with step -1
// it returns row 2.
QModelIndex DeviceListView::device_row_from(int from, int step, const QModelIndex& fallback) const {
    for (int row = from; row >= 0 && row < model_->rowCount(); row += step) {
        if (is_device_row(row)) return model_->index(row);
    }
    return fallback;
}

// The first row flagged SelectedRole wins. If no row is flagged, the first device row is used;
// with no device rows at all the index is invalid.
QModelIndex DeviceListView::selected_device_row() const {
    for (int row = 0; row < model_->rowCount(); ++row) {
        if (model_->index(row).data(DeviceListModel::SelectedRole).toBool()) return model_->index(row);
    }
    return device_row_from(0, 1, QModelIndex());
}

// When the current index is missing or sits on a non-device row, such as after a rebuild, any key
// lands on the selected device instead of moving. page is how many rows of the current height fit
// the viewport: 440 / 44 gives 10. Both max(1, …) guards keep a zero height from dividing by zero
// or giving a zero step.
QModelIndex DeviceListView::moveCursor(CursorAction action, Qt::KeyboardModifiers) {
    const QModelIndex current = currentIndex();
    if (!current.isValid() || !is_device_row(current.row())) return selected_device_row();
    const int row = current.row();
    const int page = std::max(1, viewport()->height() / std::max(1, sizeHintForRow(row)));
    switch (action) {
    case MoveUp:
    case MovePrevious: return device_row_from(row - 1, -1, current);
    case MoveDown:
    case MoveNext: return device_row_from(row + 1, 1, current);
    case MoveHome: return device_row_from(0, 1, current);
    case MoveEnd: return device_row_from(model_->rowCount() - 1, -1, current);
    // PageUp jumps back by page rows, then searches downward. Because current is itself a device
    // row, the result is never below current. PageDown mirrors this, searching upward from the
    // jump, so it never lands above current.
    case MovePageUp: return device_row_from(std::max(0, row - page), 1, current);
    case MovePageDown: return device_row_from(std::min(model_->rowCount() - 1, row + page), -1, current);
    default: return current;
    }
}

// An empty string means there is no current device row. Both reporting paths treat it as nothing
// to report.
std::string DeviceListView::current_serial() const {
    const QModelIndex current = currentIndex();
    if (!current.isValid() || !is_device_row(current.row())) return {};
    return current.data(DeviceListModel::SerialRole).toString().toStdString();
}

// Only Enter and Shift+F10 are handled here. Every other key goes to QListView, which moves the
// row through moveCursor.
void DeviceListView::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const bool menu = event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier;
    if (!enter && !menu) {
        QListView::keyPressEvent(event);
        // The first device row sits under its section's header: Home shows both.
        if (event->key() == Qt::Key_Home) scrollToTop();
        return;
    }
    // The key is accepted even when no device row is current, so Enter or Shift+F10 never passes
    // on to a parent widget.
    event->accept();
    const std::string serial = current_serial();
    if (serial.empty()) return;
    if (enter) emit row_clicked(serial);
    else emit detail_clicked(serial);
}

// The menu key arrives as a context-menu request from the keyboard.
void DeviceListView::contextMenuEvent(QContextMenuEvent* event) {
    // Mouse-raised menus are ignored so they propagate to the parent; only keyboard requests act
    // here.
    if (event->reason() != QContextMenuEvent::Keyboard) {
        event->ignore();
        return;
    }
    event->accept();
    const std::string serial = current_serial();
    if (!serial.empty()) emit detail_clicked(serial);
}

// Reached from the keyboard, the list starts on the selected device.
void DeviceListView::focusInEvent(QFocusEvent* event) {
    // The base class runs first. NoUpdate then moves only the current row, leaving selection state
    // alone.
    QListView::focusInEvent(event);
    const QModelIndex current = currentIndex();
    if (!current.isValid() || !is_device_row(current.row())) {
        const QModelIndex start = selected_device_row();
        if (start.isValid()) selectionModel()->setCurrentIndex(start, QItemSelectionModel::NoUpdate);
    }
}

void DeviceListView::mousePressEvent(QMouseEvent* event) {
    // Only a left press on a device row is remembered; any other press clears pressed_. Being a
    // persistent index, it goes invalid if that row is removed before the release.
    pressed_ = event->button() == Qt::LeftButton ? device_row_at(event->position().toPoint()) : QModelIndex();
    QListView::mousePressEvent(event);
}

// A click is a press and a release on the same row; the edit button is the
// square at the row's end, the rest is the main area.
void DeviceListView::mouseReleaseEvent(QMouseEvent* event) {
    QListView::mouseReleaseEvent(event);
    const QPoint position = event->position().toPoint();
    const QModelIndex index = device_row_at(position);
    // A press on one row with the release on another, or any non-left release, reports nothing.
    // pressed_ is cleared in every case.
    const bool clicked = event->button() == Qt::LeftButton && index.isValid() && index == pressed_;
    pressed_ = QModelIndex();
    if (!clicked) return;
    const std::string serial = index.data(DeviceListModel::SerialRole).toString().toStdString();
    // The hit area comes from detail_rect applied to the same visual rectangle the delegate paints
    // into, so it matches the drawn button.
    if (DeviceRowDelegate::detail_rect(visualRect(index)).contains(position)) emit detail_clicked(serial);
    else emit row_clicked(serial);
}

// A new selection marks rows whose size stays: they are drawn again where
// they are, without the list laying out all its rows and drawing them anew.
void DeviceListView::dataChanged(const QModelIndex& top_left, const QModelIndex& bottom_right,
                                 const QList<int>& roles) {
    // Only a change whose role list is exactly SelectedRole takes the short path. An empty list or
    // any other roles still goes through QListView's full handling.
    if (roles == QList<int>{DeviceListModel::SelectedRole}) {
        QAbstractItemView::dataChanged(top_left, bottom_right, roles);
        return;
    }
    QListView::dataChanged(top_left, bottom_right, roles);
}

void DeviceListView::mouseMoveEvent(QMouseEvent* event) {
    const bool over_row = device_row_at(event->position().toPoint()).isValid();
    // The cursor is set on the viewport, where the rows are drawn. The hand shows over device rows
    // only.
    viewport()->setCursor(over_row ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QListView::mouseMoveEvent(event);
}

}  // namespace tarvintel_ui::pages::devices
