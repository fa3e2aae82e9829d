/*
 * Presents a vector of AppRow pointers as a flat four-column table for the list view and its
 * delegate. The pointers are not owned and data() dereferences them, so the rows they point into
 * must not move or be destroyed until show() replaces them. show() resets the whole model, while
 * set_selected only signals a change of SelectedRole.
 */
#include "pages/apps/app_list_model.h"

namespace tarvintel_ui::pages::apps {

// For example, row_element_id("apps-row", 3) gives "apps-row:3"; name is read as Latin-1.
QString row_element_id(const char* name, int index) {
    return QString::fromLatin1(name) + QLatin1Char(':') + QString::number(index);
}

// A full reset, because both the row count and the order may change; the selection is swapped
// inside the reset so views read it along with the new rows.
void AppListModel::show(std::vector<const AppRow*> rows, std::optional<std::string> selected) {
    beginResetModel();
    rows_ = std::move(rows);
    selected_ = std::move(selected);
    endResetModel();
}

void AppListModel::set_selected(std::optional<std::string> selected) {
    // Setting the same selection emits nothing.
    if (selected == selected_) return;
    selected_ = std::move(selected);
    // The previous selected row's position is not kept, so the whole table is marked changed, but
    // only for SelectedRole. An empty table is skipped because index(-1, …) would be invalid.
    if (!rows_.empty()) emit dataChanged(index(0, 0), index(shown_count() - 1, ColumnCount - 1), {SelectedRole});
}

// Out-of-range indexes give nullptr, which data() turns into an empty QVariant.
const AppRow* AppListModel::row_at(int index) const {
    if (index < 0 || index >= shown_count()) return nullptr;
    return rows_[static_cast<size_t>(index)];
}

// A flat table: any valid parent has no children.
int AppListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : shown_count(); }

int AppListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant AppListModel::data(const QModelIndex& index, int role) const {
    const AppRow* row = row_at(index.row());
    if (row == nullptr) return {};
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case NameColumn: return display_name(*row);
        case VersionColumn: return row->version;
        case TypeColumn: return row->is_system ? QStringLiteral("系统") : QStringLiteral("用户");
        default: return {};
        }
    case Qt::ToolTipRole:
        return index.column() == NameColumn ? QVariant(QString::fromStdString(row->package)) : QVariant();
    case IdRole: return row_element_id("apps-row", index.row());
    case PackageRole: return QString::fromStdString(row->package);
    case DisplayNameRole: return display_name(*row);
    case InitialRole: return initial_of(display_name(*row));
    // No icon gives an invalid QVariant, which the delegate checks with isValid() to draw the
    // initial instead.
    case IconRole: return row->icon ? QVariant(*row->icon) : QVariant();
    case SystemRole: return row->is_system;
    case SelectedRole: return selected_ == row->package;
    default: return {};
    }
}

QVariant AppListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
    case NameColumn: return QStringLiteral("应用");
    case VersionColumn: return QStringLiteral("版本");
    case TypeColumn: return QStringLiteral("类型");
    case ActionColumn: return QStringLiteral("操作");
    default: return {};
    }
}

}  // namespace tarvintel_ui::pages::apps
