#pragma once

#include <QStyledItemDelegate>

namespace tarvintel_ui::components {

// The cell look of the long lists: the model's background (the tint of the
// selected row) always shows; a cell without one is tinted in the muted
// colour under the mouse. Delegates of single columns derive from it.
class ListRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

}  // namespace tarvintel_ui::components
