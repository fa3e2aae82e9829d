/*
 * Serves the endpoint tab's device rows as a flat list model. show replaces every row at once from
 * fetched devices, keeping each row's connect target plus a shortened label and address.
 * set_connecting flips one flag that every row's EnabledRole reports. The view reads display text,
 * id, address and enabled state through data.
 */
#include "dialogs/connection/discover/api_list_model.h"

#include "components/one_line_text.h"
#include "components/qs.h"
#include "dialogs/connection/discover/rows.h"

namespace tarvintel_ui::dialogs::discover {
namespace {

// Far wider than the row: an endpoint may send anything, and what the view
// lays out stays small.
constexpr qsizetype kShownChars = 256;

// Flattens the text to one line, then cuts it at 256 characters and adds an ellipsis. For example,
// a 300-character label shows as 256 characters plus "…".
QString shown_text(const std::string& text) {
    QString line = components::one_line_text(text);
    if (line.size() > kShownChars) line = line.left(kShownChars) + QChar(0x2026);
    return line;
}

}  // namespace

void ApiListModel::show(const std::vector<tarvintel_core::LanApiDevice>& devices) {
    // A full reset rather than row inserts: views drop every index and re-read the new rows.
    beginResetModel();
    rows_.clear();
    rows_.reserve(devices.size());
    for (const tarvintel_core::LanApiDevice& device : devices) {
        rows_.push_back({api_target(device), shown_text(device.label), shown_text(device.address)});
    }
    endResetModel();
}

void ApiListModel::set_connecting(bool connecting) {
    // An unchanged flag emits nothing, so repeated refreshes cause no repaint.
    if (connecting_ == connecting) return;
    connecting_ = connecting;
    // Marks only EnabledRole as changed, across all rows at once. An empty list is skipped, since
    // index(0) to index(-1) would be invalid.
    if (!rows_.empty()) emit dataChanged(index(0), index(rowCount() - 1), {EnabledRole});
}

std::vector<ConnectTarget> ApiListModel::targets() const {
    std::vector<ConnectTarget> all;
    all.reserve(rows_.size());
    for (const Row& row : rows_) all.push_back(row.target);
    return all;
}

int ApiListModel::rowCount(const QModelIndex& parent) const {
    // A list has no children: any valid parent gets zero rows.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant ApiListModel::data(const QModelIndex& index, int role) const {
    // Invalid or out-of-range indexes yield an empty variant instead of reading past `rows_`.
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const Row& row = rows_[static_cast<size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole: return row.label;
    case AddressRole: return row.address;
    case IdRole: return QStringLiteral("discover-api-connect:") + components::qs(row.target.address);
    // The same value for every row: all buttons are enabled or disabled together.
    case EnabledRole: return !connecting_;
    default: return {};
    }
}

}  // namespace tarvintel_ui::dialogs::discover
