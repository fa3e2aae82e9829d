#pragma once

#include <QAbstractListModel>
#include <QString>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "pages/devices/device_sections.h"

namespace tarvintel_ui::pages::devices {

// The three sections of the device list as one flat list: per section a
// header row (title and count), then its device rows or one empty-text row.
// A new listing that keeps the rows' order changes only the rows that
// differ, so a selection click repaints two rows, not the whole list.
class DeviceListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum class Kind { Header, Empty, Device };
    enum Role {
        IdRole = Qt::UserRole + 1,  // "devices-section:connected", "section-empty:connected", "device-row:" + serial
        KindRole,                   // Kind as an int
        SectionRole,                // "connected", "recent" or "history"
        SerialRole,
        SubtitleRole,  // "USB · 已连接"
        OnlineRole,
        SelectedRole,
        CountRole,     // a header's number of records, as text
        MainIdRole,    // "device-main:" + serial
        DetailIdRole,  // "device-detail:" + serial
    };

    using QAbstractListModel::QAbstractListModel;

    void show(const DeviceSections& sections, const std::set<std::string>& online,
              const std::optional<std::string>& selected);
    // Marks the rows of `selected` (none when empty) as the only selected
    // ones; the other rows stay as they are.
    void select(const std::optional<std::string>& selected);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    struct Item {
        Kind kind = Kind::Header;
        int section = 0;
        std::string serial;
        QString text;  // title, empty text or display name
        QString subtitle;
        size_t count = 0;
        bool online = false;
        bool selected = false;

        bool same_place(const Item& other) const {
            return kind == other.kind && section == other.section && serial == other.serial;
        }
        bool operator==(const Item&) const = default;
    };

    void replace(std::vector<Item> items);

    std::vector<Item> items_;
};

}  // namespace tarvintel_ui::pages::devices
