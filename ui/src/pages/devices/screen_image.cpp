#include "pages/devices/screen_image.h"

#include <QPainter>

namespace tarvintel_ui::pages::devices {

ScreenImage::ScreenImage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("preview-image"));
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
}

void ScreenImage::set_pixmap(const QPixmap& pixmap) {
    if (pixmap.cacheKey() == pixmap_.cacheKey()) return;  // the same image: nothing to redraw
    pixmap_ = pixmap;
    update();
}

void ScreenImage::paintEvent(QPaintEvent* /*event*/) {
    if (pixmap_.isNull()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSize fitted = pixmap_.size().scaled(size(), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
    painter.drawPixmap(target, pixmap_);
}

}  // namespace tarvintel_ui::pages::devices
