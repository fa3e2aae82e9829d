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
// the row's serial.
class DeviceListView : public QListView {
    Q_OBJECT
public:
    explicit DeviceListView(QWidget* parent = nullptr);

    void show_devices(const DeviceSections& sections, const std::set<std::string>& online,
                      const std::optional<std::string>& selected);

    DeviceListModel* device_model() const { return model_; }

signals:
    void row_clicked(const std::string& serial);
    void detail_clicked(const std::string& serial);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QModelIndex device_row_at(const QPoint& position) const;

    DeviceListModel* model_ = nullptr;
    QPersistentModelIndex pressed_;
};

}  // namespace tarvintel_ui::pages::devices
