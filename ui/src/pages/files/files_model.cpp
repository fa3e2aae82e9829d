/*
 * Table model of one folder's entries for the files list. set_entries replaces all rows and clears
 * the selection, and set_selected moves the tint by repainting only the old and new rows. data
 * answers each role from the stored entries and the current palette. Rows index entries_ directly,
 * so a selection index refers to the list given to the last set_entries.
 */
#include "pages/files/files_model.h"

#include <QColor>

#include "theme/icons.h"
#include "theme/theme.h"

namespace tarvintel_ui::pages::files {

using tarvintel_core::files::FileEntry;

void FilesModel::set_entries(const std::vector<FileEntry>& entries) {
    // A full reset makes views drop every index. The selection is cleared inside it because the
    // old row number may now name another entry.
    beginResetModel();
    entries_ = entries;
    selected_.reset();
    endResetModel();
}

void FilesModel::set_selected(std::optional<size_t> selected) {
    // The same selection, including two empty ones, sends no signal.
    if (selected == selected_) return;
    const std::optional<size_t> previous = selected_;
    selected_ = selected;
    if (previous) emit_row_changed(*previous);
    // Both rows are refreshed so the old tint goes and the new one appears; only BackgroundRole is
    // reported as changed.
    if (selected_) emit_row_changed(*selected_);
}

void FilesModel::emit_row_changed(size_t row) {
    // Rows past the end are ignored rather than emitted as an invalid index.
    if (row >= entries_.size()) return;
    const int r = static_cast<int>(row);
    emit dataChanged(index(r, 0), index(r, ColumnCount - 1), {Qt::BackgroundRole});
}

int FilesModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(entries_.size());
}

int FilesModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant FilesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || static_cast<size_t>(index.row()) >= entries_.size()) return {};
    const auto row = static_cast<size_t>(index.row());
    const FileEntry& entry = entries_[row];
    const theme::Palette& palette = theme::current_palette();
    switch (role) {
    case Qt::DisplayRole: return display(entry, index.column());
    case Qt::DecorationRole: return index.column() == Name ? decoration(entry) : QVariant();
    case Qt::ForegroundRole:
        return theme::to_qcolor(index.column() == Name ? palette.foreground : palette.muted_foreground);
    case Qt::BackgroundRole:
        // The selected row gets the accent colour at 15% opacity on every column; other rows keep
        // the view's background.
        if (selected_ == row) return theme::with_alpha(palette.accent, 0.15f);
        return {};
    case LinkTargetRole: return entry.link_target ? QString::fromStdString(*entry.link_target) : QString();
    case RowIdRole: return QStringLiteral("files-row:%1").arg(index.row());
    default: return {};
    }
}

QVariant FilesModel::display(const FileEntry& entry, int column) const {
    switch (column) {
    case Name: return QString::fromStdString(entry.name);
    case Size:
        // Directories show a dash instead of a size.
        return entry.is_dir ? QStringLiteral("—")
                            : QString::fromStdString(tarvintel_core::files::format_size(entry.size));
    case Permissions: return QString::fromStdString(entry.permissions);
    case Modified: return QString::fromStdString(entry.modified);
    default: return {};
    }
}

QVariant FilesModel::decoration(const FileEntry& entry) const {
    // The icons draw in the palette current at paint time.
    static const QIcon folder = theme::icons::icon(QStringLiteral("folder"), &theme::Palette::accent);
    static const QIcon link = theme::icons::icon(QStringLiteral("file"), &theme::Palette::muted_foreground);
    static const QIcon file = theme::icons::icon(QStringLiteral("file-text"), &theme::Palette::muted_foreground);
    // Directories are tested first, so an entry marked as both directory and link shows the folder
    // icon.
    if (entry.is_dir) return folder;
    return entry.is_link ? link : file;
}

QVariant FilesModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
    case Name: return QStringLiteral("名称");
    case Size: return QStringLiteral("大小");
    case Permissions: return QStringLiteral("权限");
    case Modified: return QStringLiteral("日期");
    default: return {};
    }
}

}  // namespace tarvintel_ui::pages::files
