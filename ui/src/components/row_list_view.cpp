/*
 * Shared setup for lists of painted rows, plus a base view that turns clicks and keys into
 * activate calls. mousePressEvent records the row aimed at by a left press. mouseReleaseEvent
 * activates only when a left release lands on that same valid row. Subclasses supply activate and
 * can change what a point aims at through target_at.
 */
#include "components/row_list_view.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace tarvintel_ui::components {

void set_up_row_list(QListView* view, const QString& object_name) {
    view->setObjectName(object_name);
    view->setFrameShape(QFrame::NoFrame);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setFocusPolicy(Qt::StrongFocus);
    view->setProperty("paintsOwnFocus", true);
    view->setMouseTracking(true);
    // The viewport fills no background of its own, so the parent's shows through.
    view->viewport()->setAutoFillBackground(false);
}

RowListView::RowListView(const QString& object_name, QWidget* parent) : QListView(parent) {
    set_up_row_list(this, object_name);
    setStyleSheet(QStringLiteral("QListView#%1 { background: transparent; }").arg(object_name));
}

QModelIndex RowListView::target_at(const QPoint& position) const { return indexAt(position); }

void RowListView::activate_valid(const QModelIndex& index) {
    if (index.isValid()) activate(index);
}

void RowListView::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    // Return, Enter and Space are taken here; every other key keeps the list's own navigation.
    if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Space) {
        QListView::keyPressEvent(event);
        return;
    }
    event->accept();
    activate_valid(currentIndex());
}

void RowListView::mousePressEvent(QMouseEvent* event) {
    // Any other button clears pressed_, so its release can never match.
    pressed_ = event->button() == Qt::LeftButton ? target_at(event->position().toPoint()) : QModelIndex();
    QListView::mousePressEvent(event);
}

void RowListView::mouseReleaseEvent(QMouseEvent* event) {
    QListView::mouseReleaseEvent(event);
    const QModelIndex index = target_at(event->position().toPoint());
    // pressed_ is a persistent index. If its row is removed between press and release, it turns
    // invalid, no longer equals the valid index under the release, and the click is dropped.
    const bool clicked = event->button() == Qt::LeftButton && index.isValid() && index == pressed_;
    pressed_ = QModelIndex();
    if (clicked) activate(index);
}

}  // namespace tarvintel_ui::components
