#include "components/card_shadow.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

#include "theme/theme.h"

namespace tarvintel_ui::components {
namespace {

// Fixed-point exponential blur of one line of alpha values, forward then
// back: z follows the pixels with a weight of `alpha` / 4096.
void blur_line(uchar* first, int count, std::ptrdiff_t stride, int alpha) {
    int z = 0;
    const auto step = [&](uchar* pixel) {
        z += alpha * ((int(*pixel) << 10) - (z >> 12));
        *pixel = static_cast<uchar>(z >> 22);
    };
    for (int i = 0; i < count; ++i) step(first + i * stride);
    for (int i = count - 2; i >= 0; --i) step(first + i * stride);
}

// The weight at which a full pixel has faded to 2/255 at `radius` px.
int blur_weight(qreal radius) {
    if (radius <= 1e-5) return 4095;
    return static_cast<int>(std::lround(4096 * (1 - std::pow(2.0 / 255.0, 1 / radius))));
}

// Every 2 × 2 block of `image` averaged into one pixel.
QImage half_scaled(const QImage& image) {
    QImage half(image.width() / 2, image.height() / 2, QImage::Format_Alpha8);
    for (int y = 0; y < half.height(); ++y) {
        const uchar* top = image.constScanLine(2 * y);
        const uchar* bottom = image.constScanLine(2 * y + 1);
        uchar* out = half.scanLine(y);
        for (int x = 0; x < half.width(); ++x) {
            out[x] = static_cast<uchar>((top[2 * x] + top[2 * x + 1] + bottom[2 * x] + bottom[2 * x + 1]) >> 2);
        }
    }
    return half;
}

void blur(QImage& image, qreal radius) {
    const int alpha = blur_weight(radius);
    const std::ptrdiff_t stride = image.bytesPerLine();
    for (int y = 0; y < image.height(); ++y) blur_line(image.scanLine(y), image.width(), 1, alpha);
    for (int x = 0; x < image.width(); ++x) blur_line(image.scanLine(0) + x, image.height(), stride, alpha);
}

// Logical pixels of a shadow image copied as they are from each side: the
// blur's room, the card's corner and twice the blur's reach inward, beyond
// which every line across an edge has the same shade.
int corner_slice(qreal corner_radius, int blur) { return 3 * blur + static_cast<int>(std::ceil(corner_radius)); }

// Logical pixels in the middle of a sliced image, repeated to any length.
constexpr int kRepeated = 32;

// `from` (device pixels of `image`) repeated unscaled over `to` (logical
// pixels), drawn only where it falls in `area`.
void draw_repeated(QPainter& painter, const QImage& image, const QRectF& from, const QRectF& to, const QRectF& area) {
    const qreal dpr = image.devicePixelRatio();
    const QSizeF tile = from.size() / dpr;
    const QRectF wanted = to.intersected(area);
    if (wanted.isEmpty()) return;
    const auto first = [](qreal start, qreal wanted_start, qreal step) {
        return start + std::floor((wanted_start - start) / step) * step;
    };
    for (qreal y = first(to.top(), wanted.top(), tile.height()); y < wanted.bottom(); y += tile.height()) {
        for (qreal x = first(to.left(), wanted.left(), tile.width()); x < wanted.right(); x += tile.width()) {
            const QRectF part = QRectF(QPointF(x, y), tile).intersected(wanted);
            if (part.isEmpty()) continue;
            const QPointF offset = (part.topLeft() - QPointF(x, y)) * dpr;
            painter.drawImage(part, image, QRectF(from.topLeft() + offset, part.size() * dpr));
        }
    }
}

// The image drawn over `target` in nine parts: the corners as they are, the
// edges repeated along their length, the even middle filled with its colour;
// only what falls in `area` is drawn. `slice` is in logical pixels.
void draw_sliced(QPainter& painter, const QImage& image, const QRect& target, int slice, const QRect& area) {
    const qreal dpr = image.devicePixelRatio();
    const qreal source_slice = slice * dpr;
    const QSizeF source_size = QSizeF(image.size());
    const qreal source_x[] = {0, source_slice, source_size.width() - source_slice, source_size.width()};
    const qreal source_y[] = {0, source_slice, source_size.height() - source_slice, source_size.height()};
    const qreal target_x[] = {qreal(target.left()), qreal(target.left() + slice), qreal(target.right() + 1 - slice),
                              qreal(target.right() + 1)};
    const qreal target_y[] = {qreal(target.top()), qreal(target.top() + slice), qreal(target.bottom() + 1 - slice),
                              qreal(target.bottom() + 1)};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            const QRectF to(QPointF(target_x[column], target_y[row]), QPointF(target_x[column + 1], target_y[row + 1]));
            const QRectF from(QPointF(source_x[column], source_y[row]),
                              QPointF(source_x[column + 1], source_y[row + 1]));
            if (row == 1 && column == 1) {
                const QPoint centre = from.center().toPoint();
                painter.fillRect(to.intersected(QRectF(area)), image.pixelColor(centre));
            } else {
                draw_repeated(painter, image, from, to, QRectF(area));
            }
        }
    }
}

// One image per look: cards of one look, however large, share it.
QImage shared_outline(QSize size, qreal corner_radius, int blur, const QColor& colour, qreal dpr) {
    struct Key {
        QSize size;
        qreal corner_radius;
        int blur;
        QRgb colour;
        qreal dpr;
        bool operator==(const Key&) const = default;
    };
    static std::vector<std::pair<Key, QImage>> made;
    const Key key{size, corner_radius, blur, colour.rgba(), dpr};
    for (const auto& [known, image] : made)
        if (known == key) return image;
    // Looks change only with the palette: a handful at most.
    if (made.size() >= 8) made.clear();
    made.emplace_back(key, blurred_outline(size, corner_radius, blur, colour, dpr));
    return made.back().second;
}

}  // namespace

QImage blurred_outline(QSize size, qreal corner_radius, int blur_px, const QColor& colour, qreal dpr) {
    const QSize logical = size + QSize(2 * blur_px, 2 * blur_px);
    const QSize device(static_cast<int>(std::ceil(logical.width() * dpr)),
                       static_cast<int>(std::ceil(logical.height() * dpr)));
    QImage outline(device, QImage::Format_Alpha8);
    outline.fill(0);
    {
        QPainter painter(&outline);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(dpr, dpr);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(QPointF(blur_px, blur_px), QSizeF(size)), corner_radius, corner_radius);
        painter.fillPath(shape, Qt::black);
    }
    // Large blurs run at half resolution, as a drop-shadow filter does.
    qreal radius = blur_px * dpr;
    qreal scale = 1;
    if (radius >= 4 && device.width() >= 2 && device.height() >= 2) {
        outline = half_scaled(outline);
        scale = 2;
        radius /= 2;
    }
    blur(outline, radius);

    QImage shadow(device, QImage::Format_ARGB32_Premultiplied);
    shadow.fill(Qt::transparent);
    QPainter painter(&shadow);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.scale(scale, scale);
    painter.drawImage(QPoint(0, 0), outline);
    painter.resetTransform();
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(shadow.rect(), colour);
    painter.end();
    shadow.setDevicePixelRatio(dpr);
    return shadow;
}

CardShadow::CardShadow(QWidget* card, ShadowLook look) : card_(card), look_(std::move(look)) {
    setObjectName(QStringLiteral("card-shadow"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    card_->installEventFilter(this);
    connect(card_, &QObject::destroyed, this, [this] { delete this; });
    follow_parent();
    theme::follow_palette(this, [this] {
        image_ = QImage();
        update();
    });
}

bool CardShadow::eventFilter(QObject*, QEvent* event) {
    switch (event->type()) {
    case QEvent::ParentChange: follow_parent(); break;
    // A hidden card hears of its moves and sizes when it is shown.
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show: follow_geometry(); break;
    case QEvent::ShowToParent:
    case QEvent::HideToParent: setHidden(card_->isHidden()); break;
    case QEvent::ZOrderChange: stackUnder(card_); break;
    default: break;
    }
    return false;
}

// The card is opaque: of the shadow only what lies outside it and under its
// rounded corners shows, and only that is drawn. A repaint inside the card
// (a new picture, a text) then copies nothing of the shadow.
void CardShadow::paintEvent(QPaintEvent* event) {
    const int corner = static_cast<int>(std::ceil(look_.corner_radius()));
    const QRect card = card_->geometry().translated(-pos());
    QRegion shown = event->region();
    shown -= card.adjusted(corner, 0, -corner, 0);
    shown -= card.adjusted(0, corner, 0, -corner);
    if (shown.isEmpty()) return;
    if (image_.isNull()) make_image();
    if (image_.isNull()) return;
    QPainter painter(this);
    const qreal dpr = image_.devicePixelRatio();
    for (const QRect& area : shown) {
        if (sliced_) draw_sliced(painter, image_, rect(), slice_, area);
        else painter.drawImage(area, image_, QRectF(area.topLeft() * dpr, QSizeF(area.size()) * dpr));
    }
}

// Among the card's siblings, just below it; without a parent it stays hidden.
void CardShadow::follow_parent() {
    setParent(card_->parentWidget());
    if (parentWidget() == nullptr) {
        hide();
        return;
    }
    stackUnder(card_);
    follow_geometry();
    setHidden(card_->isHidden());
}

void CardShadow::follow_geometry() {
    const QPoint o = look_.offset;
    const int b = look_.blur;
    const QRect around = card_->geometry().adjusted(-b + o.x(), -b + o.y(), b + o.x(), b + o.y());
    setGeometry(around);
    if (card_->size() != made_for_) image_ = QImage();
}

// Made when first painted after a change, so that the layout passes before a
// frame make none. A card large enough for its corners to lie apart shares
// the image of the smallest such card, its edges repeated between the corners.
void CardShadow::make_image() {
    made_for_ = card_->size();
    if (made_for_.isEmpty()) return;
    const qreal corner = look_.corner_radius();
    const qreal dpr = devicePixelRatioF();
    const int slice = corner_slice(corner, look_.blur);
    const QSize sliced_card = QSize(2 * slice + kRepeated, 2 * slice + kRepeated) - QSize(2, 2) * look_.blur;
    sliced_ = made_for_.width() >= sliced_card.width() && made_for_.height() >= sliced_card.height();
    slice_ = slice;
    const QColor colour = look_.colour();
    image_ = sliced_ ? shared_outline(sliced_card, corner, look_.blur, colour, dpr)
                     : blurred_outline(made_for_, corner, look_.blur, colour, dpr);
}

}  // namespace tarvintel_ui::components
