/*
 * Flattens the connected, recent and history device lists into the rows of a Qt list model and
 * serves their fields through custom roles. show rebuilds the full row list on each call and hands
 * it to replace. replace resets the view only when the sequence of row identities changed;
 * otherwise it emits dataChanged for just the rows that differ. select flips the selected flags in
 * place. data maps each role to one Item's text or flags, building element ids from the section
 * key and the serial.
 */
#include "pages/devices/device_list_model.h"

#include <algorithm>
#include <array>

#include "components/qs.h"

namespace tarvintel_ui::pages::devices {
namespace {

using tarvintel_core::Device;

struct SectionText {
    const char* key;
    const char* title;
    const char* empty;
};

// The array's order fixes section indices 0, 1 and 2. show pairs those indices with its records
// array, and section_key uses them for the key strings.
constexpr std::array<SectionText, 3> kSections = {{
    {"connected", "已连接设备", "暂无已连接设备"},
    {"recent", "最近使用", "暂无最近使用记录"},
    {"history", "全部历史", "暂无历史设备"},
}};

using components::qs;

QString section_key(int section) { return QString::fromLatin1(kSections[static_cast<size_t>(section)].key); }

}  // namespace

void DeviceListModel::show(const DeviceSections& sections, const std::set<std::string>& online,
                           const std::optional<std::string>& selected) {
    const std::array<const std::vector<Device>*, 3> records = {&sections.connected, &sections.recent,
                                                               &sections.history};
    std::vector<Item> items;
    // The extra 6 covers the three header rows and up to three empty-text rows, so the vector does
    // not grow inside the loop.
    items.reserve(sections.connected.size() + sections.recent.size() + sections.history.size() + 6);
    for (int section = 0; section < 3; ++section) {
        const SectionText& texts = kSections[static_cast<size_t>(section)];
        const std::vector<Device>& devices = *records[static_cast<size_t>(section)];
        Item header;
        header.section = section;
        header.text = QString::fromUtf8(texts.title);
        header.count = devices.size();
        items.push_back(std::move(header));
        // An empty section gets one Empty row after its header, so every section shows at least
        // two rows.
        if (devices.empty()) {
            Item empty;
            empty.kind = Kind::Empty;
            empty.section = section;
            empty.text = QString::fromUtf8(texts.empty);
            items.push_back(std::move(empty));
        }
        for (const Device& device : devices) {
            Item row;
            row.kind = Kind::Device;
            row.section = section;
            row.serial = device.serial;
            // Online state is looked up per row by serial, so a device listed in several sections
            // shows the same state in each.
            row.online = online.count(device.serial) > 0;
            row.selected = selected.has_value() && *selected == device.serial;
            row.text = qs(display_name(device));
            row.subtitle = qs(row_subtitle(device, row.online));
            items.push_back(std::move(row));
        }
    }
    replace(std::move(items));
}

// Same rows in the same places: tell the view which changed. Otherwise the
// layout itself changed and the view lays out anew.
void DeviceListModel::replace(std::vector<Item> items) {
    // same_place compares only kind, section and serial. A selection click changes two rows'
    // selected flags but no places, so it sends two dataChanged signals instead of a reset.
    const bool same_places =
        items.size() == items_.size() && std::equal(items.begin(), items.end(), items_.begin(),
                                                    [](const Item& a, const Item& b) { return a.same_place(b); });
    if (!same_places) {
        beginResetModel();
        items_ = std::move(items);
        endResetModel();
        return;
    }
    for (size_t i = 0; i < items.size(); ++i) {
        // The defaulted operator== compares every field, so rows whose text, subtitle, flags and
        // count are all unchanged send no signal.
        if (items[i] == items_[i]) continue;
        items_[i] = std::move(items[i]);
        const QModelIndex changed = index(static_cast<int>(i));
        emit dataChanged(changed, changed);
    }
}

void DeviceListModel::select(const std::optional<std::string>& selected) {
    for (size_t i = 0; i < items_.size(); ++i) {
        Item& item = items_[i];
        // Header and Empty rows are never marked selected, whatever `selected` holds.
        const bool now = item.kind == Kind::Device && selected.has_value() && *selected == item.serial;
        if (item.selected == now) continue;
        item.selected = now;
        const QModelIndex changed = index(static_cast<int>(i));
        // Naming only SelectedRole tells views that just the selection flag changed for this row.
        emit dataChanged(changed, changed, {SelectedRole});
    }
}

int DeviceListModel::rowCount(const QModelIndex& parent) const {
    // A flat list: any valid parent has no children, as Qt requires of list models.
    return parent.isValid() ? 0 : static_cast<int>(items_.size());
}

QVariant DeviceListModel::data(const QModelIndex& index, int role) const {
    // Invalid or out-of-range indexes yield an empty QVariant instead of reading past items_.
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const Item& item = items_[static_cast<size_t>(index.row())];
    const QString serial = qs(item.serial);
    switch (role) {
    case Qt::DisplayRole: return item.text;
    case IdRole:
        switch (item.kind) {
        case Kind::Header: return QStringLiteral("devices-section:") + section_key(item.section);
        case Kind::Empty: return QStringLiteral("section-empty:") + section_key(item.section);
        case Kind::Device: return QStringLiteral("device-row:") + serial;
        }
        // Reached only if kind holds a value outside the three enumerators; it keeps every path
        // returning a value.
        return {};
    case KindRole: return static_cast<int>(item.kind);
    case SectionRole: return section_key(item.section);
    case SerialRole: return serial;
    case SubtitleRole: return item.subtitle;
    case OnlineRole: return item.online;
    case SelectedRole: return item.selected;
    // The header count is handed out as text, for example "3", not as a number.
    case CountRole: return QString::number(item.count);
    // Only device rows have main and detail element ids; header and empty rows return an empty
    // QVariant for both.
    case MainIdRole: return item.kind == Kind::Device ? QStringLiteral("device-main:") + serial : QVariant();
    case DetailIdRole: return item.kind == Kind::Device ? QStringLiteral("device-detail:") + serial : QVariant();
    default: return {};
    }
}

}  // namespace tarvintel_ui::pages::devices
