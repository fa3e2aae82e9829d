#include "components/list_table.h"

#include <QHeaderView>
#include <QTableView>

#include "theme/theme.h"

namespace tarvintel_ui::pages {
namespace {

QString hex(theme::Rgb rgb) { return theme::to_qcolor(rgb).name(QColor::HexRgb); }

QString list_style() {
    const theme::Palette& p = theme::current_palette();
    return QStringLiteral("QTableView { border: none; background: %1; }"
                          "QTableView::item { border: none; padding: 0 6px; }"
                          "QTableView::item:hover { background: %2; }"
                          "QHeaderView::section { border: none; border-bottom: 1px solid %3; background: %1;"
                          " color: %4; padding: 0 6px; }")
        .arg(hex(p.background), hex(p.muted), hex(p.border), hex(p.muted_foreground));
}

}  // namespace

QTableView* make_list_table(const QString& id, QAbstractItemModel* model, int row_height,
                            const std::vector<ColumnWidth>& widths, QWidget* parent) {
    auto* table = new QTableView(parent);
    table->setObjectName(id);
    table->setModel(model);
    table->setShowGrid(false);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setFocusPolicy(Qt::NoFocus);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setWordWrap(false);
    table->setTextElideMode(Qt::ElideRight);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    table->setMouseTracking(true);
    table->viewport()->setCursor(Qt::PointingHandCursor);
    table->setMinimumHeight(0);
    table->setStyleSheet(list_style());
    theme::set_text_size(table, 12);

    QHeaderView* rows = table->verticalHeader();
    rows->setVisible(false);
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setMinimumSectionSize(row_height);
    rows->setDefaultSectionSize(row_height);

    QHeaderView* header = table->horizontalHeader();
    header->setFixedHeight(30);
    header->setHighlightSections(false);
    header->setSectionsClickable(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setMinimumSectionSize(0);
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

}  // namespace tarvintel_ui::pages
