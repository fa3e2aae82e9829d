/*
 * Paints the name cell of the files list, adding a symbolic link's target after the name. Rows
 * with no LinkTargetRole text go to the base delegate unchanged. Link rows are drawn through the
 * style, and then "→ target" is drawn into the space the name leaves.
 */
#include "pages/files/name_delegate.h"

#include <QApplication>
#include <QPainter>

#include "pages/files/files_model.h"
#include "theme/theme.h"

namespace tarvintel_ui::pages::files {

void NameDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QString target = index.data(FilesModel::LinkTargetRole).toString();
    if (target.isEmpty()) {
        components::ListRowDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem item(option);
    initStyleOption(&item, index);
    // The view's own style is used so the row matches its neighbours; QApplication's style is used
    // when there is no widget.
    QStyle* style = item.widget != nullptr ? item.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);

    const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &item, item.widget);
    // The target starts 8 pixels after the name. For example, a 60-pixel name in a 200-pixel text
    // rectangle leaves 132 pixels for it.
    const int name_width = item.fontMetrics.horizontalAdvance(item.text) + 8;
    const QRect after = text.adjusted(name_width, 0, 0, 0);
    // Nothing more is drawn when the name already fills the cell.
    if (after.width() <= 0) return;
    painter->save();
    painter->setFont(item.font);
    painter->setPen(theme::to_qcolor(theme::current_palette().muted_foreground));
    painter->drawText(after, Qt::AlignLeft | Qt::AlignVCenter,
                      item.fontMetrics.elidedText(QStringLiteral("→ ") + target, Qt::ElideRight, after.width()));
    painter->restore();
}

}  // namespace tarvintel_ui::pages::files
