#include "pages/log/log_file_delegate.h"

#include <QPainter>

#include "pages/log/log_file_model.h"
#include "theme/focus_ring.h"
#include "theme/theme.h"

namespace tarvintel_ui::pages::log {
namespace {

constexpr int kTextPadding = 8;
constexpr int kRadius = 4;

}  // namespace

void LogFileDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const theme::Palette& p = theme::current_palette();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect box = option.rect.adjusted(kInset, 0, -kInset, -kRowGap);
    const bool selected = index.data(LogFileModel::SelectedRole).toBool();
    painter->setPen(Qt::NoPen);
    if (selected) {
        painter->setBrush(theme::with_alpha(p.accent, 0.15F));
        painter->drawRoundedRect(box, kRadius, kRadius);
    } else if (option.state.testFlag(QStyle::State_MouseOver)) {
        painter->setBrush(theme::to_qcolor(p.muted));
        painter->drawRoundedRect(box, kRadius, kRadius);
    }
    if (option.state.testFlag(QStyle::State_HasFocus) && theme::keyboard_focus_shown(option.widget)) {
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(theme::to_qcolor(p.ring), 2));
        painter->drawRoundedRect(QRectF(box).adjusted(1, 1, -1, -1), kRadius, kRadius);
    }
    QFont font = option.font;
    font.setPixelSize(12);
    painter->setFont(font);
    painter->setPen(theme::to_qcolor(selected ? p.foreground : p.muted_foreground));
    // Clipped at the box's edge, without an ellipsis.
    painter->drawText(box.adjusted(kTextPadding, 0, -kTextPadding, 0), Qt::AlignLeft | Qt::AlignVCenter,
                      index.data().toString());
    painter->restore();
}

// No width of its own: the list gives every row its viewport's width, also
// after a resize (it keeps the first row's hint for all rows).
QSize LogFileDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return {1, kRowHeight + kRowGap};
}

}  // namespace tarvintel_ui::pages::log
