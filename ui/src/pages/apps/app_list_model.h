#pragma once

#include <QAbstractTableModel>
#include <QString>

#include <optional>
#include <string>
#include <vector>

#include "pages/apps/app_row.h"

namespace tarvintel_ui::pages::apps {

// The shown rows of the apps list: the page's rows after the search. Holds
// pointers into the page's row list; the page calls show() after every
// change of that list, of the query or of the selection.
class AppListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { NameColumn = 0, VersionColumn, TypeColumn, ActionColumn, ColumnCount };
    enum Role {
        IdRole = Qt::UserRole + 1,  // "apps-row:N"
        PackageRole,
        DisplayNameRole,
        InitialRole,
        IconRole,  // QByteArray of PNG bytes, or invalid
        SystemRole,
        SelectedRole,
    };

    using QAbstractTableModel::QAbstractTableModel;

    void show(std::vector<const AppRow*> rows, std::optional<std::string> selected);
    // Only the tint changes; the rows stay.
    void set_selected(std::optional<std::string> selected);

    const AppRow* row_at(int index) const;
    int shown_count() const { return static_cast<int>(rows_.size()); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<const AppRow*> rows_;
    std::optional<std::string> selected_;
};

// "apps-row:3", "apps-detail:3", ...: the ids of the row's parts.
QString row_element_id(const char* name, int index);

}  // namespace tarvintel_ui::pages::apps
