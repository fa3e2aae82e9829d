/*
 * Paints each cell of the apps table by column from the model's roles, and turns a left-button
 * release on a row button into action_clicked. action_rect is the one source of button layout:
 * paint_actions draws at it and editorEvent hit-tests against it, so drawn buttons and clickable
 * areas line up. Each cell is painted in layers: the row tint (selection from SelectedRole, else
 * hover from hovered_row_, which the owner keeps current through set_hovered_row), then the
 * column's content, then the bottom border line. Icons are decoded from PNG bytes and scaled once
 * per package, then reused from QPixmapCache.
 */
#include "pages/apps/app_list_delegate.h"

#include <QEvent>
#include <QFontMetrics>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPixmapCache>

#include <array>

#include "pages/apps/app_list_model.h"
#include "theme/theme.h"

namespace tarvintel_ui::pages::apps {
namespace {

using theme::current_palette;
using theme::to_qcolor;
using theme::with_alpha;

// Side of the icon square in pixels; the name text and the initial circle are laid out around it.
constexpr int kIconSize = 34;
constexpr int kPadding = 8;
constexpr int kButtonHeight = 24;
constexpr int kButtonGap = 6;
// Fixes the left-to-right order of the row buttons; action_rect sums the widths of every button
// before the one asked for.
constexpr std::array<RowAction, 3> kActions = {RowAction::Detail, RowAction::Uninstall, RowAction::Clear};

// The font comes in by value, so the caller's font keeps its size and only the returned copy
// changes.
QFont sized(QFont font, int px) {
    font.setPixelSize(px);
    return font;
}

// Clear's label has four characters against two for the others, hence the wider button.
int action_width(RowAction action) { return action == RowAction::Clear ? 68 : 44; }

// Keyed by package name only, so repaints of a row skip PNG decoding and scaling while the cache
// still holds the entry; the same package always gets the cached picture, even if its bytes
// change.
QPixmap icon_pixmap(const QModelIndex& index) {
    const QString key = QStringLiteral("apps-icon:") + index.data(AppListModel::PackageRole).toString();
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap)) return pixmap;
    const QImage image = QImage::fromData(index.data(AppListModel::IconRole).toByteArray(), "PNG");
    if (!image.isNull()) {
        // KeepAspectRatio fits the longer side to 34 px, so a non-square icon comes out narrower
        // or shorter than the square and is drawn from its top-left corner.
        pixmap = QPixmap::fromImage(image.scaled(kIconSize, kIconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

}  // namespace

// Worked example with cell.left() = 100 and height 52: Detail is at x 108 with width 44, Uninstall
// at 108 + 44 + 6 = 158 with width 44, Clear at 158 + 44 + 6 = 208 with width 68. Every button has
// top = cell.top() + (52 - 24) / 2 = cell.top() + 14.
QRect AppListDelegate::action_rect(const QRect& cell, RowAction action) {
    int left = cell.left() + kPadding;
    for (RowAction each : kActions) {
        if (each == action) break;
        left += action_width(each) + kButtonGap;
    }
    const int top = cell.top() + (cell.height() - kButtonHeight) / 2;
    return {left, top, action_width(action), kButtonHeight};
}

QString AppListDelegate::action_label(RowAction action) {
    switch (action) {
    case RowAction::Uninstall: return QStringLiteral("卸载");
    case RowAction::Clear: return QStringLiteral("清除数据");
    // Detail falls out of the switch to the final return, so every path returns a label.
    case RowAction::Detail: break;
    }
    return QStringLiteral("详情");
}

// save() and restore() bracket all drawing, so fonts, pens and brushes set for one cell do not
// carry into the next cell.
void AppListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const theme::Palette& p = current_palette();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Selection wins over hover, and both are filled before the content so the content is drawn on
    // top of the tint.
    if (index.data(AppListModel::SelectedRole).toBool()) {
        painter->fillRect(option.rect, with_alpha(p.accent, 0.15f));
    } else if (index.row() == hovered_row_) {
        painter->fillRect(option.rect, to_qcolor(p.muted));
    }
    switch (index.column()) {
    case AppListModel::NameColumn: paint_name(painter, option.rect, index); break;
    case AppListModel::VersionColumn:
        painter->setFont(sized(option.font, 12));
        painter->setPen(to_qcolor(p.muted_foreground));
        painter->drawText(option.rect.adjusted(kPadding, 0, -kPadding, 0), Qt::AlignVCenter | Qt::AlignLeft,
                          index.data().toString());
        break;
    case AppListModel::TypeColumn: paint_badge(painter, option.rect, index); break;
    case AppListModel::ActionColumn: paint_actions(painter, option.rect); break;
    default: break;
    }
    // Drawn in every column, including unknown ones, so the row separator runs across the full
    // width of the table.
    painter->setPen(to_qcolor(p.border));
    painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    painter->restore();
}

// With icon bytes present, the cached pixmap is drawn; bytes that do not decode leave the square
// empty. Without icon bytes, an accent circle holding the initial is drawn instead.
void AppListDelegate::paint_name(QPainter* painter, const QRect& cell, const QModelIndex& index) const {
    const theme::Palette& p = current_palette();
    const QRect icon(cell.left() + kPadding, cell.top() + (cell.height() - kIconSize) / 2, kIconSize, kIconSize);
    if (index.data(AppListModel::IconRole).isValid()) {
        const QPixmap pixmap = icon_pixmap(index);
        if (!pixmap.isNull()) painter->drawPixmap(icon.topLeft(), pixmap);
    } else {
        painter->setPen(Qt::NoPen);
        painter->setBrush(with_alpha(p.accent, 0.15f));
        painter->drawEllipse(icon);
        painter->setPen(to_qcolor(p.accent));
        painter->setFont(sized(painter->font(), 14));
        painter->drawText(icon, Qt::AlignCenter, index.data(AppListModel::InitialRole).toString());
    }
    // QRect::right() is inclusive, so +1 gives the first pixel past the icon. With cell.left() =
    // 0, the icon spans x 8..41 and the text starts at 42 + 8 = 50.
    const int text_left = icon.right() + 1 + kPadding;
    // Inset 8 px at top and bottom. The box is split in half: the name goes in the upper part and
    // the package in the lower part, each elided on the right to fit.
    const QRect text(text_left, cell.top() + 8, cell.right() - text_left - kPadding, cell.height() - 16);
    const QFont name_font = sized(painter->font(), 13);
    const QFont package_font = sized(painter->font(), 11);
    const QRect upper(text.left(), text.top(), text.width(), text.height() / 2);
    const QRect lower(text.left(), upper.bottom() + 1, text.width(), text.height() - upper.height());
    painter->setFont(name_font);
    painter->setPen(to_qcolor(p.foreground));
    painter->drawText(upper, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(name_font).elidedText(index.data().toString(), Qt::ElideRight, upper.width()));
    painter->setFont(package_font);
    painter->setPen(to_qcolor(p.muted_foreground));
    painter->drawText(lower, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(package_font)
                          .elidedText(index.data(AppListModel::PackageRole).toString(), Qt::ElideRight, lower.width()));
}

// The pill's width is the text advance plus 10 px, and its height is 18 px, centred in the cell.
// System rows use the muted colour and user rows the accent colour, each as a 15% fill behind
// full-colour text.
void AppListDelegate::paint_badge(QPainter* painter, const QRect& cell, const QModelIndex& index) const {
    const theme::Palette& p = current_palette();
    const theme::Rgb colour = index.data(AppListModel::SystemRole).toBool() ? p.muted_foreground : p.accent;
    const QFont font = sized(painter->font(), 11);
    const QString text = index.data().toString();
    const int width = QFontMetrics(font).horizontalAdvance(text) + 10;
    const QRect badge(cell.left() + (cell.width() - width) / 2, cell.top() + (cell.height() - 18) / 2, width, 18);
    painter->setPen(Qt::NoPen);
    painter->setBrush(with_alpha(colour, 0.15f));
    painter->drawRoundedRect(badge, 3, 3);
    painter->setFont(font);
    painter->setPen(to_qcolor(colour));
    painter->drawText(badge, Qt::AlignCenter, text);
}

void AppListDelegate::paint_actions(QPainter* painter, const QRect& cell) const {
    const theme::Palette& p = current_palette();
    painter->setFont(sized(painter->font(), 12));
    for (RowAction action : kActions) {
        // Each button rect is shrunk by half a pixel, so the 1 px outline falls on pixel centres
        // and is not blurred by antialiasing.
        const QRectF button = QRectF(action_rect(cell, action)).adjusted(0.5, 0.5, -0.5, -0.5);
        // Detail is drawn outlined on the background colour; Uninstall and Clear are filled with
        // the danger colour.
        const bool danger = action != RowAction::Detail;
        painter->setPen(danger ? QPen(to_qcolor(p.danger)) : QPen(to_qcolor(p.border)));
        painter->setBrush(danger ? to_qcolor(p.danger) : to_qcolor(p.background));
        painter->drawRoundedRect(button, p.radius, p.radius);
        painter->setPen(to_qcolor(danger ? p.danger_foreground : p.foreground));
        painter->drawText(button, Qt::AlignCenter, action_label(action));
    }
}

// Every row is kRowHeight tall whatever its content, and only the width comes from the base class.
QSize AppListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    return {QStyledItemDelegate::sizeHint(option, index).width(), kRowHeight};
}

bool AppListDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) {
    // The event is consumed only when it is a left-button release in the action column that lands
    // inside a button. Presses, other columns and the gaps between buttons go to the base class.
    // option.rect is the same cell rect that paint used.
    if (event->type() == QEvent::MouseButtonRelease && index.column() == AppListModel::ActionColumn) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        for (RowAction action : kActions) {
            if (mouse->button() == Qt::LeftButton &&
                action_rect(option.rect, action).contains(mouse->position().toPoint())) {
                emit action_clicked(index.row(), action);
                return true;
            }
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

}  // namespace tarvintel_ui::pages::apps
