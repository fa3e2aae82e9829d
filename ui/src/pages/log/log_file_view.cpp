#include "pages/log/log_file_view.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "pages/log/log_file_delegate.h"
#include "pages/log/log_file_model.h"
#include "theme/theme.h"

namespace tarvintel_ui::pages::log {

LogFileView::LogFileView(QWidget* parent) : QListView(parent), model_(new LogFileModel(this)) {
    setObjectName(QStringLiteral("log-file-list"));
    setModel(model_);
    setItemDelegate(new LogFileDelegate(this));
    setUniformItemSizes(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::StrongFocus);
    setProperty("paintsOwnFocus", true);  // the delegate rings the current row
    setMouseTracking(true);
    setViewportMargins(0, LogFileDelegate::kInset, 0, LogFileDelegate::kInset);
    viewport()->setAttribute(Qt::WA_Hover);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QListView#log-file-list { background: transparent; }"));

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
    none_->setVisible(files.empty());
}

void LogFileView::report(const QModelIndex& index) {
    // A copy: the handler may show other files, which replaces the model's.
    if (index.isValid()) emit file_clicked(std::string(model_->file(index.row())));
}

void LogFileView::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Space) {
        QListView::keyPressEvent(event);
        return;
    }
    event->accept();
    report(currentIndex());
}

void LogFileView::mousePressEvent(QMouseEvent* event) {
    pressed_ = event->button() == Qt::LeftButton ? indexAt(event->position().toPoint()) : QModelIndex();
    QListView::mousePressEvent(event);
}

void LogFileView::mouseReleaseEvent(QMouseEvent* event) {
    QListView::mouseReleaseEvent(event);
    const QModelIndex index = indexAt(event->position().toPoint());
    const bool clicked = event->button() == Qt::LeftButton && index.isValid() && index == pressed_;
    pressed_ = QModelIndex();
    if (clicked) report(index);
}

void LogFileView::mouseMoveEvent(QMouseEvent* event) {
    viewport()->setCursor(indexAt(event->position().toPoint()).isValid() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QListView::mouseMoveEvent(event);
}

}  // namespace tarvintel_ui::pages::log
