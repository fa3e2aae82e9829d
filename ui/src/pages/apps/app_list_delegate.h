#pragma once

#include <QRect>
#include <QStyledItemDelegate>

namespace tarvintel_ui::pages::apps {

enum class RowAction { Detail, Uninstall, Clear };

// Draws the cells of the apps list (icon or initial with name and package,
// version, type badge, the three row buttons) and turns a click on a row
// button into action_clicked. One painted row costs no widgets, so the list
// stays smooth with many thousand apps.
class AppListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 52;

    using QStyledItemDelegate::QStyledItemDelegate;

    // Where the button of `action` sits inside an action cell.
    static QRect action_rect(const QRect& cell, RowAction action);
    static QString action_label(RowAction action);

    void set_hovered_row(int row) { hovered_row_ = row; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

signals:
    void action_clicked(int row, RowAction action);

private:
    void paint_name(QPainter* painter, const QRect& cell, const QModelIndex& index) const;
    void paint_badge(QPainter* painter, const QRect& cell, const QModelIndex& index) const;
    void paint_actions(QPainter* painter, const QRect& cell) const;

    int hovered_row_ = -1;
};

}  // namespace tarvintel_ui::pages::apps
