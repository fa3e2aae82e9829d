#pragma once

#include <QRect>
#include <QStyledItemDelegate>

namespace tarvintel_ui::pages::devices {

// Paints the device list's rows: a section header with its count, a
// section's empty text, or a device row (status dot, name, subtitle and the
// edit button at its end). Colours are read from the palette at every paint.
class DeviceRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Where a device row's edit button sits inside the row's rectangle.
    static QRect detail_rect(const QRect& row);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    void paint_header(QPainter* painter, const QRect& rect, const QModelIndex& index) const;
    void paint_device(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
};

}  // namespace tarvintel_ui::pages::devices
