#pragma once

#include <QListView>
#include <QPersistentModelIndex>

#include <optional>
#include <string>
#include <vector>

class QLabel;

namespace tarvintel_ui::pages::log {

class LogFileModel;

// The log page's file list ("log-file-list"): one painted row per file, or
// "暂无日志文件" when there is none. A click on a row (a press and a release
// on it) reports file_clicked with the row's name; from the keyboard the
// arrows move over the rows and Enter or Space reports the current one.
class LogFileView : public QListView {
    Q_OBJECT
public:
    explicit LogFileView(QWidget* parent = nullptr);

    void show_files(const std::vector<std::string>& files, const std::optional<std::string>& selected);
    LogFileModel* file_model() const { return model_; }

signals:
    void file_clicked(const std::string& name);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void report(const QModelIndex& index);

    LogFileModel* model_ = nullptr;
    QLabel* none_ = nullptr;
    QPersistentModelIndex pressed_;
};

}  // namespace tarvintel_ui::pages::log
