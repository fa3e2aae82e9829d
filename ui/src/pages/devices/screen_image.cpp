/*
 * Decodes PNG captures into a ScreenPicture and draws them in ScreenImage, centred with the aspect
 * kept. The pre-scaled copy is reused while its pixel size matches what paintEvent needs;
 * otherwise it is scaled again from the full image.
 */
#include "pages/devices/screen_image.h"

#include <QPainter>

namespace tarvintel_ui::pages::devices {
namespace {

QImage fit(const QImage& image, QSize area) {
    if (image.isNull() || area.isEmpty()) return {};
    return image.scaled(area, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

}  // namespace

ScreenPicture decode_screen_picture(const std::string& png, QSize area) {
    ScreenPicture picture;
    picture.full = QImage::fromData(QByteArray::fromRawData(png.data(), static_cast<qsizetype>(png.size())), "PNG");
    picture.full = picture.full.convertToFormat(QImage::Format_RGB32);  // opaque: drawn by copying
    picture.fitted = fit(picture.full, area);
    return picture;
}

ScreenImage::ScreenImage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("preview-image"));
    // Ignored size policies let the layout give the widget any size, so a large capture does not
    // push the panel wider.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
}

void ScreenImage::set_picture(const ScreenPicture& picture) {
    if (picture.full.cacheKey() == picture_.full.cacheKey()) return;  // the same image: nothing to redraw
    picture_ = picture;
    update();
}

void ScreenImage::paintEvent(QPaintEvent* /*event*/) {
    if (picture_.is_null()) return;
    const qreal ratio = devicePixelRatioF();
    // Example: a 1080×2400 capture in a 300×400 widget fits at 180×400 logical pixels. At a ratio
    // of 2 the fitted image must be 360×800 device pixels, and it is drawn at x 60, y 0.
    const QSize fitted = picture_.full.size().scaled(size(), Qt::KeepAspectRatio);
    const QSize in_pixels = (QSizeF(fitted) * ratio).toSize();
    if (picture_.fitted.size() != in_pixels) picture_.fitted = fit(picture_.full, in_pixels);
    picture_.fitted.setDevicePixelRatio(ratio);
    QPainter painter(this);
    const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
    painter.drawImage(target, picture_.fitted);
}

}  // namespace tarvintel_ui::pages::devices
