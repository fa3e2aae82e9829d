#pragma once

#include <QAbstractListModel>

#include <optional>
#include <string>
#include <vector>

namespace tarvintel_ui::pages::log {

// The log files as rows, oldest first, each with its bare file name as its
// id, and which of them is selected. Showing the same files again with
// another selection changes only the two rows concerned.
class LogFileModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        IdRole = Qt::UserRole + 1,  // the file name itself
        SelectedRole,
    };

    using QAbstractListModel::QAbstractListModel;

    void show(const std::vector<std::string>& files, const std::optional<std::string>& selected);
    const std::string& file(int row) const { return files_[static_cast<size_t>(row)]; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    void mark_selected(const std::optional<std::string>& selected);

    std::vector<std::string> files_;
    int selected_row_ = -1;
};

}  // namespace tarvintel_ui::pages::log
