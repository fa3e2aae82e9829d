/*
 * Serves the filtered process rows to a table view as a read-only five-column model. set_rows
 * swaps the whole list through a model reset, while set_selected_pid only repaints backgrounds.
 * data answers each role: display text through display, the pid and name columns in the foreground
 * colour and the rest muted, an accent tint behind the selected pid, and two custom roles for a
 * row id and the raw pid.
 */
#include "pages/processes/process_model.h"

#include "pages/processes/process_texts.h"
#include "theme/theme.h"

namespace tarvintel_ui::pages::processes {

using tarvintel_core::processes::ProcessEntry;

void ProcessModel::set_rows(std::vector<ProcessEntry> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

void ProcessModel::set_selected_pid(std::optional<uint32_t> pid) {
    // Same pid, nothing to repaint; a pid not among the rows is kept and simply tints nothing.
    if (pid == selected_pid_) return;
    selected_pid_ = pid;
    if (!rows_.empty()) {
        // The old and new selected rows can be anywhere, so the background of the whole table is
        // announced; with no rows there is no valid range to emit.
        emit dataChanged(index(0, 0), index(static_cast<int>(rows_.size()) - 1, ColumnCount - 1), {Qt::BackgroundRole});
    }
}

int ProcessModel::rowCount(const QModelIndex& parent) const {
    // A flat table: child indexes have no rows.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ProcessModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant ProcessModel::data(const QModelIndex& index, int role) const {
    // Rejects indexes that point past the current rows.
    if (!index.isValid() || static_cast<size_t>(index.row()) >= rows_.size()) return {};
    const ProcessEntry& row = rows_[static_cast<size_t>(index.row())];
    const theme::Palette& palette = theme::current_palette();
    switch (role) {
    case Qt::DisplayRole: return display(row, index.column());
    case Qt::ForegroundRole: {
        const bool strong = index.column() == Pid || index.column() == Name;
        return theme::to_qcolor(strong ? palette.foreground : palette.muted_foreground);
    }
    case Qt::BackgroundRole:
        // No selection never equals a pid, so then no row is tinted.
        if (selected_pid_ == row.pid) return theme::with_alpha(palette.accent, 0.15f);
        return {};
    // Uses the index among the shown rows, so a process's id changes whenever filtering or sorting
    // moves it.
    case RowIdRole: return QStringLiteral("proc-row:%1").arg(index.row());
    case PidRole: return static_cast<quint32>(row.pid);
    default: return {};
    }
}

QVariant ProcessModel::display(const ProcessEntry& row, int column) const {
    switch (column) {
    case Pid: return QString::number(row.pid);
    case User: return user_text(row);
    case Memory: return memory_cell(row);
    case Cpu: return cpu_cell(row);
    case Name: return QString::fromStdString(row.name);
    default: return {};
    }
}

QVariant ProcessModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
    case Pid: return QStringLiteral("PID");
    case User: return QStringLiteral("用户");
    case Memory: return QStringLiteral("内存");
    case Cpu: return QStringLiteral("CPU%");
    case Name: return QStringLiteral("进程名");
    default: return {};
    }
}

}  // namespace tarvintel_ui::pages::processes
