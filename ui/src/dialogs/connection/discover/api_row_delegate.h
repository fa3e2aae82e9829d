#pragma once

#include <QFont>
#include <QRect>
#include <QStyledItemDelegate>

namespace tarvintel_ui::dialogs::discover {

// Paints an endpoint row: the label over the address on the left, the
// "连接" button at its end, in the look of the kit's small buttons (hovered,
// disabled while a connect run goes on, ringed when the keyboard reached
// the row). Colours are read from the palette at every paint.
class ApiRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // A row and the gap below it.
    static constexpr int kRowHeight = 40;
    static constexpr int kRowGap = 4;

    using QStyledItemDelegate::QStyledItemDelegate;

    // Where the row's "连接" sits inside the row's rectangle, for text in `font`.
    static QRect button_rect(const QRect& row, const QFont& font);
    static QString button_text();

    // The row whose button the pointer is over, or -1.
    void set_hovered_button(int row) { hovered_button_ = row; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    void paint_button(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;

    int hovered_button_ = -1;
};

}  // namespace tarvintel_ui::dialogs::discover
