#pragma once

#include <QAbstractTableModel>

#include <cstdint>
#include <optional>
#include <vector>

#include "device/processes.h"

namespace tarvintel_ui::pages::processes {

// The shown (filtered) process rows: PID, user, memory, CPU, name. The row
// whose pid is selected is tinted with the accent colour.
class ProcessModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Pid = 0, User = 1, Memory = 2, Cpu = 3, Name = 4, ColumnCount = 5 };
    // The row's element id, "proc-row:" followed by its index among the shown rows.
    static constexpr int RowIdRole = Qt::UserRole + 1;
    static constexpr int PidRole = Qt::UserRole + 2;

    using QAbstractTableModel::QAbstractTableModel;

    void set_rows(std::vector<tarvintel_core::processes::ProcessEntry> rows);
    void set_selected_pid(std::optional<uint32_t> pid);
    const std::vector<tarvintel_core::processes::ProcessEntry>& rows() const { return rows_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QVariant display(const tarvintel_core::processes::ProcessEntry& row, int column) const;

    std::vector<tarvintel_core::processes::ProcessEntry> rows_;
    std::optional<uint32_t> selected_pid_;
};

}  // namespace tarvintel_ui::pages::processes
