#pragma once

#include <QScrollArea>

#include <optional>
#include <set>
#include <string>

#include "pages/devices/device_sections.h"

class QVBoxLayout;

namespace tarvintel_ui::pages::devices {

// The left column's list ("devices-list"): the three sections, each a
// header with its count and either its rows or its empty text. Rebuilt on
// every show; a row's listeners carry copies of its serial.
class DeviceListView : public QScrollArea {
    Q_OBJECT
public:
    explicit DeviceListView(QWidget* parent = nullptr);

    void show_devices(const DeviceSections& sections, const std::set<std::string>& online,
                      const std::optional<std::string>& selected);

signals:
    void row_clicked(const std::string& serial);
    void detail_clicked(const std::string& serial);

private:
    struct RowContext {
        const std::set<std::string>& online;
        const std::optional<std::string>& selected;
    };

    QWidget* render_section(const QString& key, const QString& title, const std::vector<tarvintel_core::Device>& records,
                            const QString& empty_text, const RowContext& context, QWidget* parent);
    QWidget* render_device_row(const tarvintel_core::Device& device, bool online, bool selected, QWidget* parent);
};

}  // namespace tarvintel_ui::pages::devices
