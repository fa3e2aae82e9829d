#include "pages/devices/device_list_view.h"

#include <QMouseEvent>

#include "pages/devices/device_list_model.h"
#include "pages/devices/device_row_delegate.h"

namespace tarvintel_ui::pages::devices {

DeviceListView::DeviceListView(QWidget* parent) : QListView(parent), model_(new DeviceListModel(this)) {
    setObjectName(QStringLiteral("devices-list"));
    setModel(model_);
    setItemDelegate(new DeviceRowDelegate(this));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_Hover);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QListView#devices-list { background: transparent; }"));
}

void DeviceListView::show_devices(const DeviceSections& sections, const std::set<std::string>& online,
                                  const std::optional<std::string>& selected) {
    model_->show(sections, online, selected);
}

QModelIndex DeviceListView::device_row_at(const QPoint& position) const {
    const QModelIndex index = indexAt(position);
    const auto kind = static_cast<DeviceListModel::Kind>(index.data(DeviceListModel::KindRole).toInt());
    return index.isValid() && kind == DeviceListModel::Kind::Device ? index : QModelIndex();
}

void DeviceListView::mousePressEvent(QMouseEvent* event) {
    pressed_ = event->button() == Qt::LeftButton ? device_row_at(event->position().toPoint()) : QModelIndex();
    QListView::mousePressEvent(event);
}

// A click is a press and a release on the same row; the edit button is the
// square at the row's end, the rest is the main area.
void DeviceListView::mouseReleaseEvent(QMouseEvent* event) {
    QListView::mouseReleaseEvent(event);
    const QPoint position = event->position().toPoint();
    const QModelIndex index = device_row_at(position);
    const bool clicked = event->button() == Qt::LeftButton && index.isValid() && index == pressed_;
    pressed_ = QModelIndex();
    if (!clicked) return;
    const std::string serial = index.data(DeviceListModel::SerialRole).toString().toStdString();
    if (DeviceRowDelegate::detail_rect(visualRect(index)).contains(position)) emit detail_clicked(serial);
    else emit row_clicked(serial);
}

void DeviceListView::mouseMoveEvent(QMouseEvent* event) {
    const bool over_row = device_row_at(event->position().toPoint()).isValid();
    viewport()->setCursor(over_row ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QListView::mouseMoveEvent(event);
}

}  // namespace tarvintel_ui::pages::devices
