/*
 * Keeps any background a cell already has and gives a hovered cell with no background the muted
 * palette colour.
 */
#include "components/list_row_delegate.h"

#include "theme/theme.h"

namespace tarvintel_ui::components {

void ListRowDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    // NoBrush is checked first so hover never covers a background the model set, such as the
    // selected row's tint.
    if (option->backgroundBrush.style() == Qt::NoBrush && option->state.testFlag(QStyle::State_MouseOver)) {
        option->backgroundBrush = theme::colour(&theme::Palette::muted);
    }
}

}  // namespace tarvintel_ui::components
