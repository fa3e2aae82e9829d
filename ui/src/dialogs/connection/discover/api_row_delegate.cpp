/*
 * Paints each row of the endpoint device list by hand: the label over the address on the left and
 * a rounded "连接" button drawn at the row's right end, with no real button widget behind it.
 * button_rect is static and depends only on the row rectangle and the font, so code outside paint
 * can find the same button area that paint and paint_button draw. hovered_button_ is set from
 * outside and is read only while painting, so a change shows at the next paint.
 */
#include "dialogs/connection/discover/api_row_delegate.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

#include "dialogs/connection/discover/api_list_model.h"
#include "theme/focus_ring.h"
#include "theme/theme.h"

namespace tarvintel_ui::dialogs::discover {
namespace {

using theme::current_palette;
using theme::to_qcolor;

// Inner margins of a row in pixels: the text and the button keep kPaddingX from the row's sides
// and kPaddingY from its top and bottom.
constexpr int kPaddingX = 8;
constexpr int kPaddingY = 4;
// Vertical space between the label line and the address line.
constexpr int kLineGap = 2;
// Horizontal space on each side of the button's text.
constexpr int kButtonPaddingX = 12;

// Takes the font by value, so only this copy gets the pixel size and the caller's font is left as
// it was.
QFont sized(QFont font, int px) {
    font.setPixelSize(px);
    return font;
}

// The row's box, without the gap below it.
QRect row_box(const QRect& rect) { return rect.adjusted(0, 0, 0, -ApiRowDelegate::kRowGap); }

// Elides at the right to the rectangle's width, so a long label or address stops short of the
// button.
void draw_line(QPainter* painter, const QRect& rect, const QFont& font, const QString& text) {
    painter->setFont(font);
    painter->drawText(rect, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(font).elidedText(text, Qt::ElideRight, rect.width()));
}

}  // namespace

QString ApiRowDelegate::button_text() { return QStringLiteral("连接"); }

// Example: sizeHint gives a 44 px row rectangle, so the box is 40 px high and the height is min(40
// - 8, font height + 10). A 16 px font gives 26, and the top is box.top + 7. The width is the text
// advance + 24 + 2. Because QRect::right() is left + width - 1, the +1 puts the button's right
// edge kPaddingX pixels inside the box.
QRect ApiRowDelegate::button_rect(const QRect& row, const QFont& font) {
    const QRect box = row_box(row);
    const QFontMetrics metrics(font);
    const int width = metrics.horizontalAdvance(button_text()) + 2 * kButtonPaddingX + 2;
    const int height = std::min(box.height() - 2 * kPaddingY, metrics.height() + 10);
    return {box.right() - kPaddingX - width + 1, box.top() + (box.height() - height) / 2, width, height};
}

// The text area runs from kPaddingX inside the box's left edge to kPaddingX before the button, so
// a wider button leaves less room for text.
void ApiRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const theme::Palette& p = current_palette();
    // save and restore around the drawing keep this row's pen, brush, font and hints out of the
    // next row's paint.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect box = row_box(option.rect);
    const QRect button = button_rect(option.rect, option.font);
    const int text_left = box.left() + kPaddingX;
    const QRect text(text_left, box.top() + kPaddingY, button.left() - kPaddingX - text_left,
                     box.height() - 2 * kPaddingY);
    const QFont label_font = sized(option.font, 12);
    const QFont address_font = sized(option.font, 11);
    const int label_height = QFontMetrics(label_font).height();
    const int address_height = QFontMetrics(address_font).height();
    // Centres the two lines as one block. Example: a 32 px text area with a 15 px label and a 13
    // px address gives (32 - 15 - 2 - 13) / 2 = 1 px above the label.
    const int top = text.top() + (text.height() - label_height - kLineGap - address_height) / 2;
    painter->setPen(to_qcolor(p.foreground));
    draw_line(painter, QRect(text.left(), top, text.width(), label_height), label_font, index.data().toString());
    painter->setPen(to_qcolor(p.muted_foreground));
    draw_line(painter, QRect(text.left(), top + label_height + kLineGap, text.width(), address_height), address_font,
              index.data(ApiListModel::AddressRole).toString());
    paint_button(painter, option, index);
    painter->restore();
}

void ApiRowDelegate::paint_button(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
    const theme::Palette& p = current_palette();
    const bool enabled = index.data(ApiListModel::EnabledRole).toBool();
    // The half-pixel inset puts the 1 px antialiased border on pixel centres, so it draws sharp.
    const QRectF button = QRectF(button_rect(option.rect, option.font)).adjusted(0.5, 0.5, -0.5, -0.5);
    // The muted fill marks both a disabled button and the hovered one; only the text colour
    // further down tells them apart.
    const bool muted = !enabled || index.row() == hovered_button_;
    painter->setPen(QPen(to_qcolor(p.border)));
    painter->setBrush(to_qcolor(muted ? p.muted : p.background));
    painter->drawRoundedRect(button, p.radius, p.radius);
    // The ring is drawn only when the row has focus and keyboard_focus_shown allows it. It sits
    // 1.5 px outside the button with a radius 1 larger.
    if (option.state.testFlag(QStyle::State_HasFocus) && theme::keyboard_focus_shown(option.widget)) {
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(to_qcolor(p.ring), 2));
        painter->drawRoundedRect(button.adjusted(-1.5, -1.5, 1.5, 1.5), p.radius + 1, p.radius + 1);
    }
    painter->setFont(option.font);
    painter->setPen(to_qcolor(enabled ? p.foreground : p.muted_foreground));
    painter->drawText(button, Qt::AlignCenter, button_text());
}

// No width of its own: the list gives every row its viewport's width, also
// after a resize (it keeps the first row's hint for all rows).
QSize ApiRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    // A width of 1 leaves the row's width to the list.
    return {1, kRowHeight + kRowGap};
}

}  // namespace tarvintel_ui::dialogs::discover
