#pragma once

#include <QString>
#include <QTableView>

#include <vector>

class QAbstractItemModel;
class QWidget;

namespace tarvintel_ui::components {

// A long list that works from the keyboard: it takes the focus (Tab or a
// click), the arrows, Home, End and the page keys move its current row and
// report it as row_moved, Enter and Return report the current row as
// row_entered, for the page to do what a click on the row does. While the
// keyboard is in use the current row is ringed in the focus colour.
class ListTable : public QTableView {
    Q_OBJECT
public:
    explicit ListTable(QWidget* parent = nullptr);

signals:
    void row_moved(const QModelIndex& index);
    void row_entered(const QModelIndex& index);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool moving_by_key_ = false;
};

// Width of one list column; 0 for the one that takes the free width.
struct ColumnWidth {
    int column;
    int width;
};

// A long list of a device page: rows `row_height` px high (fixed, so 10,000
// rows scroll smoothly), 12 px text, no grid, no selection of its own (the
// model tints the selected row), a hand cursor, a 30 px header with the
// given column widths; the column of width 0 stretches. Rows report clicks
// through QAbstractItemView::clicked, keys as ListTable says.
ListTable* make_list_table(const QString& id, QAbstractItemModel* model, int row_height,
                           const std::vector<ColumnWidth>& widths, QWidget* parent);

}  // namespace tarvintel_ui::components
