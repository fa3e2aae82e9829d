/*
 * Paints the three row kinds of the device list, chosen by KindRole, and reports their heights
 * through sizeHint. All geometry derives from the constants below: each row is inset from the list
 * edge, device rows get a rounded box with a gap under it, and the edit button is a fixed square
 * at the box's right end. detail_rect is static and shared with the list view, so painting and hit
 * testing use the same square.
 */
#include "pages/devices/device_row_delegate.h"

#include <QFontMetrics>
#include <QPainter>

#include "pages/devices/device_list_model.h"
#include "theme/focus_ring.h"
#include "theme/icons.h"
#include "theme/theme.h"

namespace tarvintel_ui::pages::devices {
namespace {

using Kind = DeviceListModel::Kind;
using theme::current_palette;
using theme::to_qcolor;
using theme::with_alpha;

// kInset is applied twice in places: once for the list's side margin, then again for padding
// inside a row.
constexpr int kInset = 8;  // the list's side margin, then the row's own padding
constexpr int kHeaderHeight = 26;
constexpr int kEmptyHeight = 24;
// A device row is kRowHeight + kRowGap tall. The gap is left unpainted below the rounded box,
// separating consecutive devices.
constexpr int kRowHeight = 42;
constexpr int kRowGap = 2;
constexpr int kDot = 6;
// The edit button is a kDetailSize square, with a kIconSize icon centred in it.
constexpr int kDetailSize = 24;
constexpr int kIconSize = 12;

// The font is taken by value, so the caller's font is left unchanged.
QFont sized(QFont font, int px) {
    font.setPixelSize(px);
    return font;
}

Kind kind_of(const QModelIndex& index) { return static_cast<Kind>(index.data(DeviceListModel::KindRole).toInt()); }

// The row's rounded box: inside the list margin, without the gap below it.
QRect row_box(const QRect& rect) { return rect.adjusted(kInset, 0, -kInset, -kRowGap); }

}  // namespace

// For a 264×44 row at the origin, the box spans x 8..255 and has height 42. x is 255 − 8 − 24 + 1
// = 224 and y is (42 − 24) / 2 = 9, giving a button at (224, 9, 24, 24) with 8 px left to the
// box's right edge.
QRect DeviceRowDelegate::detail_rect(const QRect& row) {
    const QRect box = row_box(row);
    return {box.right() - kInset - kDetailSize + 1, box.top() + (box.height() - kDetailSize) / 2, kDetailSize,
            kDetailSize};
}

void DeviceRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const theme::Palette& p = current_palette();
    // save and restore keep this row's font, pen and brush from leaking into the next row painted.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    switch (kind_of(index)) {
    case Kind::Header: paint_header(painter, option.rect, index); break;
    case Kind::Empty:
        painter->setFont(sized(option.font, 11));
        painter->setPen(to_qcolor(p.muted_foreground));
        // The empty text is indented by 2 × kInset, the list margin plus row padding, so it lines
        // up with header text.
        painter->drawText(option.rect.adjusted(2 * kInset, 0, -2 * kInset, 0), Qt::AlignLeft | Qt::AlignVCenter,
                          index.data().toString());
        break;
    case Kind::Device: paint_device(painter, option, index); break;
    }
    painter->restore();
}

void DeviceRowDelegate::paint_header(QPainter* painter, const QRect& rect, const QModelIndex& index) const {
    const theme::Palette& p = current_palette();
    // The header sits at the bottom of its row; the space above separates sections.
    const QRect line = rect.adjusted(2 * kInset, rect.height() - 18, -2 * kInset, 0);
    painter->setPen(to_qcolor(p.muted_foreground));
    painter->setFont(sized(painter->font(), 11));
    painter->drawText(line, Qt::AlignLeft | Qt::AlignVCenter, index.data().toString());
    // The count is drawn into the same line rectangle, right-aligned and one pixel size smaller
    // than the title.
    painter->setFont(sized(painter->font(), 10));
    painter->drawText(line, Qt::AlignRight | Qt::AlignVCenter, index.data(DeviceListModel::CountRole).toString());
}

void DeviceRowDelegate::paint_device(QPainter* painter, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const {
    const theme::Palette& p = current_palette();
    const QRect box = row_box(option.rect);
    painter->setPen(Qt::NoPen);
    // The selected fill takes precedence; the hover fill is only drawn on unselected rows.
    if (index.data(DeviceListModel::SelectedRole).toBool()) {
        painter->setBrush(with_alpha(p.accent, 0.10F));
        painter->drawRoundedRect(box, 6, 6);
    } else if (option.state & QStyle::State_MouseOver) {
        painter->setBrush(with_alpha(p.muted, 0.50F));
        painter->drawRoundedRect(box, 6, 6);
    }
    // The focus ring needs both the focus state and theme::keyboard_focus_shown. The 1 px inset
    // keeps the 2 px pen inside the box.
    if (option.state.testFlag(QStyle::State_HasFocus) && theme::keyboard_focus_shown(option.widget)) {
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(to_qcolor(p.ring), 2));
        painter->drawRoundedRect(QRectF(box).adjusted(1, 1, -1, -1), 6, 6);
        painter->setPen(Qt::NoPen);
    }
    const bool online = index.data(DeviceListModel::OnlineRole).toBool();
    // The status dot is centred vertically: in a 42 px box its top is at 18.
    const QRect dot(box.left() + kInset, box.top() + (box.height() - kDot) / 2, kDot, kDot);
    painter->setBrush(to_qcolor(online ? p.success : p.muted_foreground));
    painter->drawEllipse(dot);

    const QRect detail = detail_rect(option.rect);
    // The text column runs from 8 px past the dot to 8 px before the button. With the box at x 8,
    // the dot covers 16..21, text_left is 30 and the width is 224 − 8 − 30 = 186. A 30 px text
    // height splits into a 16 px name line (30 × 11 / 20) and a 14 px subtitle line.
    const int text_left = dot.right() + 1 + kInset;
    const QRect text(text_left, box.top() + 6, detail.left() - kInset - text_left, box.height() - 12);
    const QRect upper(text.left(), text.top(), text.width(), text.height() * 11 / 20);
    const QRect lower(text.left(), upper.bottom() + 1, text.width(), text.bottom() - upper.bottom());
    const QFont name_font = sized(option.font, 12);
    const QFont subtitle_font = sized(option.font, 10);
    painter->setFont(name_font);
    painter->setPen(to_qcolor(p.foreground));
    // Both texts are elided to their line width, so a long name ends in an ellipsis instead of
    // running under the button.
    painter->drawText(upper, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(name_font).elidedText(index.data().toString(), Qt::ElideRight, upper.width()));
    painter->setFont(subtitle_font);
    painter->setPen(to_qcolor(p.muted_foreground));
    painter->drawText(
        lower, Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(subtitle_font)
            .elidedText(index.data(DeviceListModel::SubtitleRole).toString(), Qt::ElideRight, lower.width()));
    // The icon is offset by (24 − 12) / 2 = 6 on each axis inside the button square.
    const QRect icon(detail.left() + (kDetailSize - kIconSize) / 2, detail.top() + (kDetailSize - kIconSize) / 2,
                     kIconSize, kIconSize);
    painter->drawPixmap(icon, theme::icons::pixmap(QStringLiteral("ellipsis"), kIconSize, to_qcolor(p.foreground)));
}

QSize DeviceRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const int width = option.rect.width();
    switch (kind_of(index)) {
    case Kind::Header: return {width, kHeaderHeight};
    case Kind::Empty: return {width, kEmptyHeight};
    case Kind::Device: break;
    }
    // The device height includes kRowGap. The painted box removes the gap again through row_box.
    return {width, kRowHeight + kRowGap};
}

}  // namespace tarvintel_ui::pages::devices
