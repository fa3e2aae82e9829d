#pragma once

#include <QStyledItemDelegate>

namespace tarvintel_ui::pages::log {

// Paints a log file's row: its name on one line, cut off where it does not
// fit; the selected row tinted in the accent colour, another row under the
// pointer in the muted fill, the current row ringed while the keyboard is in
// use. Colours are read from the palette at every paint.
class LogFileDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 28;
    static constexpr int kRowGap = 2;
    // The list's own margin left and right of the rows.
    static constexpr int kInset = 8;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace tarvintel_ui::pages::log
