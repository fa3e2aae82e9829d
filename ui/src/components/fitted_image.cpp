/*
 * Paints a pixmap centred in the widget and scaled down to fit both the widget and a fixed limit.
 * picture_rect computes where it goes, and paintEvent draws it there.
 */
#include "components/fitted_image.h"

#include <QPainter>

namespace tarvintel_ui::components {

FittedImage::FittedImage(QSize limit, QWidget* parent) : QWidget(parent), limit_(limit) {
    // Ignored both ways: the widget takes whatever size the layout gives, and the picture adapts
    // to it.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
}

void FittedImage::set_pixmap(const QPixmap& pixmap) {
    pixmap_ = pixmap;
    update();
}

QRect FittedImage::picture_rect() const {
    if (pixmap_.isNull()) return {};
    const QSize natural = pixmap_.deviceIndependentSize().toSize();
    const QSize bound = limit_.boundedTo(size());
    // For example, a 400×300 picture under a 200×200 bound shrinks to 200×150, while a 100×80 one
    // keeps its own size.
    const QSize shown = natural.width() <= bound.width() && natural.height() <= bound.height()
                            ? natural
                            : natural.scaled(bound, Qt::KeepAspectRatio);
    return {QPoint((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown};
}

void FittedImage::paintEvent(QPaintEvent* /*event*/) {
    if (pixmap_.isNull()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(picture_rect(), pixmap_);
}

}  // namespace tarvintel_ui::components
