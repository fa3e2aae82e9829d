#pragma once

#include <QString>

#include <vector>

class QAbstractItemModel;
class QTableView;
class QWidget;

namespace tarvintel_ui::pages {

// Width of one list column; 0 for the one that takes the free width.
struct ColumnWidth {
    int column;
    int width;
};

// A long list of a device page: rows `row_height` px high (fixed, so 10,000
// rows scroll smoothly), 12 px text, no grid, no selection of its own (the
// model tints the selected row), a hand cursor, a 30 px header with the
// given column widths; the column of width 0 stretches. Rows report clicks
// through QAbstractItemView::clicked.
QTableView* make_list_table(const QString& id, QAbstractItemModel* model, int row_height,
                            const std::vector<ColumnWidth>& widths, QWidget* parent);

}  // namespace tarvintel_ui::pages
