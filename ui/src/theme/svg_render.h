#pragma once

#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

// One way to turn a one-colour drawing into pixels, shared by the program's
// icons and the build-time generator of their masks (tools/icon_masks), so
// that a mask is exactly what the program would render.
namespace tarvintel_ui::theme {

// `svg` rendered antialiased, `pixels` square, on transparent; a null image
// when it is no valid SVG.
inline QImage render_svg(const QByteArray& svg, int pixels) {
    QSvgRenderer renderer(svg);
    if (!renderer.isValid()) return {};
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(0, 0, pixels, pixels));
    painter.end();
    return image;
}

}  // namespace tarvintel_ui::theme
