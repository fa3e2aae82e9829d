/*
 * Defines the keyboard-driven list table and the factory that sets it up. ListTable handles Enter
 * and Return itself and raises row_entered. A flag set around key handling lets currentChanged
 * send row_moved only for moves made by key. After the base paint it draws a rounded ring around
 * the current row. make_list_table wraps a model in a ListTable with fixed row heights, no
 * selection or editing, a palette style sheet and per-column fixed or stretching widths.
 */
#include "components/list_table.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>

#include "components/list_row_delegate.h"
#include "theme/focus_ring.h"
#include "theme/palette_style.h"
#include "theme/theme.h"

namespace tarvintel_ui::components {
namespace {

QString list_style() {
    // The item rule only pads: a border or background there would make the
    // style sheet paint the cells itself and drop the model's row tint.
    return QStringLiteral(
        "QTableView { border: none; background: {background}; }"
        "QTableView::item { padding: 0 6px; }"
        "QHeaderView::section { border: none; border-bottom: 1px solid {border}; background: {background};"
        " color: {muted_foreground}; padding: 0 6px; }");
}

}  // namespace

ListTable::ListTable(QWidget* parent) : QTableView(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setTabKeyNavigation(false);  // Tab leaves the list instead of walking its cells
    setProperty("paintsOwnFocus", true);
}

// Enter and Return never reach QTableView. With no valid current index, for example on an empty
// model, they are swallowed and nothing is emitted.
void ListTable::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        if (currentIndex().isValid()) emit row_entered(currentIndex());
        return;
    }
    // The flag surrounds the base handler so that any currentChanged it causes right away is known
    // to come from a key. Mouse clicks leave it false and so send no row_moved.
    moving_by_key_ = true;
    QTableView::keyPressEvent(event);
    moving_by_key_ = false;
}

void ListTable::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    // Only a change of row counts, so moving between columns of one row emits nothing. The
    // viewport update repaints the whole view so the ring leaves the old row and follows the new
    // one.
    if (moving_by_key_ && current.isValid() && current.row() != previous.row()) emit row_moved(current);
    viewport()->update();
}

void ListTable::paintEvent(QPaintEvent* event) {
    QTableView::paintEvent(event);
    const QModelIndex current = currentIndex();
    // The ring is drawn only when there is a current row and theme::keyboard_focus_shown allows
    // it.
    if (!current.isValid() || !theme::keyboard_focus_shown(this)) return;
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(theme::colour(&theme::Palette::ring), 2));
    // The ring spans the full viewport width, not just the current cell. The 1 px inset keeps the
    // 2 px pen inside the viewport.
    const QRectF row(0, rowViewportPosition(current.row()), viewport()->width(), rowHeight(current.row()));
    painter.drawRoundedRect(row.adjusted(1, 1, -1, -1), 4, 4);
}

ListTable* make_list_table(const QString& id, QAbstractItemModel* model, int row_height,
                           const std::vector<ColumnWidth>& widths, QWidget* parent) {
    auto* table = new ListTable(parent);
    table->setObjectName(id);
    table->setModel(model);
    table->setShowGrid(false);
    // NoSelection leaves the current index free to move, and ListTable relies on that. The visible
    // tint of the selected row comes from the model instead.
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setWordWrap(false);
    table->setTextElideMode(Qt::ElideRight);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    table->setMouseTracking(true);
    table->viewport()->setCursor(Qt::PointingHandCursor);
    table->setMinimumHeight(0);
    table->setItemDelegate(new ListRowDelegate(table));
    theme::set_palette_style_sheet(table, list_style());
    theme::set_text_size(table, 12);

    QHeaderView* rows = table->verticalHeader();
    rows->setVisible(false);
    rows->setSectionResizeMode(QHeaderView::Fixed);
    // The minimum is set before the default, so a row_height below the header's usual minimum is
    // not raised to that minimum.
    rows->setMinimumSectionSize(row_height);
    rows->setDefaultSectionSize(row_height);

    QHeaderView* header = table->horizontalHeader();
    header->setFixedHeight(30);
    header->setHighlightSections(false);
    header->setSectionsClickable(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // A zero floor lets small fixed widths apply as given and lets the stretching column shrink to
    // nothing.
    header->setMinimumSectionSize(0);
    // For example, {{0, 80}, {1, 0}} fixes column 0 at 80 px and gives column 1 the rest of the
    // width. Columns not listed keep the header's default mode.
    for (const ColumnWidth& column : widths) {
        if (column.width == 0) {
            header->setSectionResizeMode(column.column, QHeaderView::Stretch);
        } else {
            header->setSectionResizeMode(column.column, QHeaderView::Fixed);
            header->resizeSection(column.column, column.width);
        }
    }
    return table;
}

}  // namespace tarvintel_ui::components
