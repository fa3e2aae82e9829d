/*
 * Holds the log file names and the selected row for the log file list. show resets the whole model
 * only when the names differ. Otherwise it just moves the selection and signals dataChanged for
 * the old and new rows.
 */
#include "pages/log/log_file_model.h"

#include <algorithm>

#include "components/qs.h"

namespace tarvintel_ui::pages::log {

void LogFileModel::show(const std::vector<std::string>& files, const std::optional<std::string>& selected) {
    if (files != files_) {
        beginResetModel();
        files_ = files;
        // Cleared before lookup, since the old row number may not exist in the new list.
        selected_row_ = -1;
        mark_selected(selected);
        endResetModel();
        return;
    }
    const int before = selected_row_;
    mark_selected(selected);
    // For example, moving the selection from row 2 to row 5 signals rows 2 and 5. A row of -1
    // (nothing selected) is skipped, and an unchanged selection signals nothing.
    for (int row : {before, selected_row_}) {
        if (row >= 0 && before != selected_row_) emit dataChanged(index(row), index(row), {SelectedRole});
    }
}

// Byte for byte, as the page compares names.
void LogFileModel::mark_selected(const std::optional<std::string>& selected) {
    // A name that is not listed leaves no row selected.
    selected_row_ = -1;
    if (!selected) return;
    const auto found = std::find(files_.begin(), files_.end(), *selected);
    if (found != files_.end()) selected_row_ = static_cast<int>(found - files_.begin());
}

int LogFileModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(files_.size());
}

QVariant LogFileModel::data(const QModelIndex& index, int role) const {
    // Rows past the end give an empty value instead of indexing past files_.
    if (!index.isValid() || index.row() >= rowCount()) return {};
    switch (role) {
    case Qt::DisplayRole:
    case IdRole: return components::qs(file(index.row()));
    case SelectedRole: return index.row() == selected_row_;
    default: return {};
    }
}

}  // namespace tarvintel_ui::pages::log
