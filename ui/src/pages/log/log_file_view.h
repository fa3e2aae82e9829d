#pragma once

#include <optional>
#include <string>
#include <vector>

#include "components/row_list_view.h"

class QLabel;

namespace tarvintel_ui::pages::log {

class LogFileModel;

// The log page's file list ("log-file-list"): one painted row per file, or
// "暂无日志文件" when there is none. A click on a row (a press and a release
// on it) reports file_clicked with the row's name; from the keyboard the
// arrows move over the rows and Enter or Space reports the current one.
class LogFileView : public components::RowListView {
    Q_OBJECT
public:
    explicit LogFileView(QWidget* parent = nullptr);

    void show_files(const std::vector<std::string>& files, const std::optional<std::string>& selected);
    LogFileModel* file_model() const { return model_; }

signals:
    void file_clicked(const std::string& name);

protected:
    void activate(const QModelIndex& index) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    LogFileModel* model_ = nullptr;
    QLabel* none_ = nullptr;
};

}  // namespace tarvintel_ui::pages::log
