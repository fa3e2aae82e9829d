/*
 * Turns an icon name into pixels. A name is first mapped through a small alias table to a drawing
 * file in the compiled-in resources. render then serves a pixmap from the pixmap cache, or else
 * from a prebaked mask of that exact device size, or else from the SVG rendered with its
 * currentColor replaced; a drawing that fails to render becomes a rounded-square placeholder.
 * pixmap and set_label_icon render for the screen's ratio, while PaletteIconEngine renders at each
 * draw in the current palette colour.
 */
#include "theme/icons.h"

#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QIconEngine>
#include <QLabel>
#include <QPainter>
#include <QPixmapCache>

#include "theme/icon_masks.h"
#include "theme/svg_render.h"
#include "theme/theme.h"

// Resources of a static library must be registered by name, outside any
// namespace.
static void register_icon_resources() { Q_INIT_RESOURCE(icons); }

namespace tarvintel_ui::theme::icons {
namespace {

// Other names the views use for the same drawings.
QString canonical_name(const QString& name) {
    static const QHash<QString, QString> aliases = {
        {QStringLiteral("close"), QStringLiteral("x")},
        {QStringLiteral("refresh"), QStringLiteral("refresh-cw")},
        {QStringLiteral("open-folder"), QStringLiteral("folder-open")},
        {QStringLiteral("terminal"), QStringLiteral("square-terminal")},
        {QStringLiteral("gear"), QStringLiteral("settings")},
        {QStringLiteral("trash-2"), QStringLiteral("trash")},
        {QStringLiteral("robot"), QStringLiteral("bot")},
        {QStringLiteral("alert"), QStringLiteral("triangle-alert")},
    };
    // A name without an alias is its own drawing name.
    return aliases.value(name, name);
}

QString resource_path(const QString& name) {
    // The static's initialisation registers the resources on the first lookup only, before any
    // path is built from them.
    static const bool registered = (register_icon_resources(), true);
    (void)registered;
    return QStringLiteral(":/icons/%1.svg").arg(canonical_name(name));
}

QByteArray tinted_svg(const QString& name, const QColor& colour) {
    QFile file(resource_path(name));
    if (!file.open(QIODevice::ReadOnly)) return {};
    QByteArray svg = file.readAll();
    // Every "currentColor" becomes #rrggbb without alpha; render_drawing applies the alpha
    // afterwards. A file that cannot be opened gives an empty array.
    svg.replace("currentColor", colour.name(QColor::HexRgb).toLatin1());
    return svg;
}

void draw_placeholder(QPainter& painter, int size, const QColor& colour) {
    QPen pen(colour);
    // The pen is size / 12 wide but at least 1: at 24 pixels that is a 2-pixel outline round a
    // 12-pixel square, inset 6 on each side, with corners of 2.4.
    pen.setWidthF(std::max(1.0, size / 12.0));
    painter.setPen(pen);
    const qreal inset = size / 4.0;
    painter.drawRoundedRect(QRectF(inset, inset, size - 2 * inset, size - 2 * inset), size / 10.0, size / 10.0);
}

// `pixels` device pixels square, at device pixel ratio `ratio`.
QPixmap render(const QString& name, int pixels, qreal ratio, const QColor& colour) {
    // The key holds the name as given, so an alias and its drawing name are cached under separate
    // keys with the same image.
    const QString key = QStringLiteral("tv-icon:%1:%2:%3:%4").arg(name).arg(pixels).arg(colour.rgba()).arg(ratio);
    QPixmap cached;
    if (QPixmapCache::find(key, &cached)) return cached;

    const QString drawing = canonical_name(name);
    const PrebakedMask* mask = find_prebaked_mask(drawing, pixels);
    QPixmap result =
        QPixmap::fromImage(mask != nullptr ? tinted(*mask, colour) : render_drawing(drawing, pixels, colour));
    // The pixmap is `pixels` device pixels; the ratio makes it draw at pixels / ratio logical
    // pixels.
    result.setDevicePixelRatio(ratio);
    QPixmapCache::insert(key, result);
    return result;
}

// Draws the named icon in a palette colour looked up at every draw.
class PaletteIconEngine : public QIconEngine {
public:
    PaletteIconEngine(QString name, theme::Colour colour) : name_(std::move(name)), colour_(colour) {}

    QIconEngine* clone() const override { return new PaletteIconEngine(name_, colour_); }
    QString key() const override { return QStringLiteral("tarvintel-palette"); }
    QString iconName() override { return name_; }

    // Always square, on the smaller side of the request.
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        const int side = std::min(size.width(), size.height());
        return {side, side};
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale) override {
        return render(name_, std::min(size.width(), size.height()), scale, colour_for(mode));
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        // Without a paint device the ratio is 1.
        const qreal ratio = painter->device() != nullptr ? painter->device()->devicePixelRatioF() : 1.0;
        const int side = std::min(rect.width(), rect.height());
        // Example: a 40 × 24 rect at ratio 2 asks for 48 device pixels and draws the 24-pixel
        // square from x + 8, centred.
        const QPixmap drawn = scaledPixmap(QSize(side, side) * ratio, mode, state, ratio);
        painter->drawPixmap(
            QRect(rect.x() + (rect.width() - side) / 2, rect.y() + (rect.height() - side) / 2, side, side), drawn);
    }

private:
    QColor colour_for(QIcon::Mode mode) const {
        // The colour is read from the current palette on every call, so a theme change shows at
        // the next paint; a disabled icon passes 0.4 as the factor.
        return mode == QIcon::Disabled ? theme::colour(colour_, 0.4f) : theme::colour(colour_);
    }

    QString name_;
    theme::Colour colour_;
};

qreal screen_ratio() {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    // Without a QGuiApplication, as in a core-only application, the ratio is 1.
    return app != nullptr ? app->devicePixelRatio() : 1.0;
}

}  // namespace

QImage render_drawing(const QString& name, int pixels, const QColor& colour) {
    QImage result = render_svg(tinted_svg(name, colour), pixels);
    if (result.isNull()) {
        result = QImage(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
        result.fill(Qt::transparent);
        QPainter painter(&result);
        painter.setRenderHint(QPainter::Antialiasing);
        draw_placeholder(painter, pixels, colour);
    }
    if (colour.alpha() != 255) {
        // The drawing names the colour without its alpha; fade it as a whole,
        // so that crossing strokes do not add up.
        QPainter painter(&result);
        // DestinationIn keeps the image and multiplies each pixel's alpha by the fill's: alpha 128
        // leaves a fully covered pixel at about half opacity, and overlapping strokes end at that
        // same level.
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        painter.fillRect(result.rect(), QColor(0, 0, 0, colour.alpha()));
    }
    return result;
}

bool exists(const QString& name) { return QFile::exists(resource_path(name)); }

QPixmap pixmap(const QString& name, int size, const QColor& colour) {
    const qreal ratio = screen_ratio();
    // The device size is truncated: 16 logical pixels at ratio 1.5 give 24, and at 1.25 give 20.
    return render(name, static_cast<int>(size * ratio), ratio, colour);
}

QIcon icon(const QString& name, theme::Colour colour) { return QIcon(new PaletteIconEngine(name, colour)); }

void set_label_icon(QLabel* label, const QString& name, int size, theme::Colour colour) {
    // The lambda holds the name, size and colour field by value and looks the colour up again each
    // time it runs.
    theme::follow_palette(label,
                          [label, name, size, colour] { label->setPixmap(pixmap(name, size, theme::colour(colour))); });
}

}  // namespace tarvintel_ui::theme::icons
