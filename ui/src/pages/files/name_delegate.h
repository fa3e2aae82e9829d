#pragma once

#include <QStyledItemDelegate>

namespace tarvintel_ui::pages::files {

// Draws the name cell as usual and, for a symbolic link, "→ target" after
// the name in the muted colour.
class NameDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace tarvintel_ui::pages::files
