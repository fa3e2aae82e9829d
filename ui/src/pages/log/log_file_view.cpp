/*
 * Builds the log page's file list on RowListView. It owns a LogFileModel painted by
 * LogFileDelegate, and a "暂无日志文件" label laid over the viewport that shows only while there are no
 * files. show_files passes the files and selection to the model. activate, called by RowListView,
 * turns a row into file_clicked with its name.
 */
#include "pages/log/log_file_view.h"

#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "pages/log/log_file_delegate.h"
#include "pages/log/log_file_model.h"
#include "theme/theme.h"

namespace tarvintel_ui::pages::log {

LogFileView::LogFileView(QWidget* parent)
    : RowListView(QStringLiteral("log-file-list"), parent), model_(new LogFileModel(this)) {
    setModel(model_);
    setItemDelegate(new LogFileDelegate(this));
    // Every row has the same height, so the view can take one size hint for all of them.
    setUniformItemSizes(true);
    // The top and bottom margins equal the delegate's side inset, framing the rows evenly.
    setViewportMargins(0, LogFileDelegate::kInset, 0, LogFileDelegate::kInset);
    // Without WA_Hover the viewport gets no hover events, and the delegate's pointer fill would
    // never show.
    viewport()->setAttribute(Qt::WA_Hover);

    none_ = new QLabel(QStringLiteral("暂无日志文件"), viewport());
    none_->setObjectName(QStringLiteral("log-files-none"));
    none_->setContentsMargins(8, 8, 8, 8);
    theme::set_text_size(none_, 12);
    theme::set_text_role(none_, theme::TextRole::Muted);
    auto* layout = new QVBoxLayout(viewport());
    layout->setContentsMargins(LogFileDelegate::kInset, 0, LogFileDelegate::kInset, 0);
    layout->addWidget(none_);
    layout->addStretch(1);
}

void LogFileView::show_files(const std::vector<std::string>& files, const std::optional<std::string>& selected) {
    model_->show(files, selected);
    // Tied to the list given, not the model, so the label is right even when the model was not
    // reset.
    none_->setVisible(files.empty());
}

void LogFileView::activate(const QModelIndex& index) {
    // A copy: the handler may show other files, which replaces the model's.
    emit file_clicked(std::string(model_->file(index.row())));
}

void LogFileView::mouseMoveEvent(QMouseEvent* event) {
    // The pointing hand shows only over a row; empty space below the rows keeps the arrow.
    viewport()->setCursor(indexAt(event->position().toPoint()).isValid() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QListView::mouseMoveEvent(event);
}

}  // namespace tarvintel_ui::pages::log
