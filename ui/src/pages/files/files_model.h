#pragma once

#include <QAbstractTableModel>
#include <QIcon>

#include <optional>
#include <vector>

#include "device/files.h"
#include "theme/palette.h"

namespace tarvintel_ui::pages::files {

// The rows of the files list: name (with type icon and link target), size,
// permissions, date. The selected row is tinted with the accent colour.
class FilesModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Name = 0, Size = 1, Permissions = 2, Modified = 3, ColumnCount = 4 };
    // The row's element id, "files-row:" followed by its index.
    static constexpr int RowIdRole = Qt::UserRole + 1;
    // The target of a symbolic link; empty for other entries.
    static constexpr int LinkTargetRole = Qt::UserRole + 2;

    using QAbstractTableModel::QAbstractTableModel;

    void set_entries(const std::vector<tarvintel_core::files::FileEntry>& entries);
    void set_selected(std::optional<size_t> selected);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QVariant display(const tarvintel_core::files::FileEntry& entry, int column) const;
    QVariant decoration(const tarvintel_core::files::FileEntry& entry) const;
    void emit_row_changed(size_t row);

    std::vector<tarvintel_core::files::FileEntry> entries_;
    std::optional<size_t> selected_;
    // Icons tinted for the palette they were drawn with.
};

}  // namespace tarvintel_ui::pages::files
