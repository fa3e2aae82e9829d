#include "theme/icons.h"

#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>

#include "theme/theme.h"

// Resources of a static library must be registered by name, outside any
// namespace.
static void register_icon_resources() { Q_INIT_RESOURCE(icons); }

namespace tarvintel_ui::icons {
namespace {

// Other names the views use for the same drawings.
QString canonical_name(const QString& name) {
    static const QHash<QString, QString> aliases = {
        {QStringLiteral("x"), QStringLiteral("close")},
        {QStringLiteral("refresh"), QStringLiteral("refresh-cw")},
        {QStringLiteral("open-folder"), QStringLiteral("folder-open")},
        {QStringLiteral("terminal"), QStringLiteral("square-terminal")},
        {QStringLiteral("gear"), QStringLiteral("settings")},
        {QStringLiteral("trash-2"), QStringLiteral("trash")},
        {QStringLiteral("robot"), QStringLiteral("bot")},
        {QStringLiteral("alert"), QStringLiteral("triangle-alert")},
    };
    return aliases.value(name, name);
}

QString resource_path(const QString& name) {
    static const bool registered = (register_icon_resources(), true);
    (void)registered;
    return QStringLiteral(":/icons/%1.svg").arg(canonical_name(name));
}

QByteArray tinted_svg(const QString& name, const QColor& colour) {
    QFile file(resource_path(name));
    if (!file.open(QIODevice::ReadOnly)) return {};
    QByteArray svg = file.readAll();
    svg.replace("currentColor", colour.name(QColor::HexRgb).toLatin1());
    return svg;
}

void draw_placeholder(QPainter& painter, int size, const QColor& colour) {
    QPen pen(colour);
    pen.setWidthF(std::max(1.0, size / 12.0));
    painter.setPen(pen);
    const qreal inset = size / 4.0;
    painter.drawRoundedRect(QRectF(inset, inset, size - 2 * inset, size - 2 * inset), size / 10.0, size / 10.0);
}

qreal screen_ratio() {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    return app != nullptr ? app->devicePixelRatio() : 1.0;
}

}  // namespace

bool exists(const QString& name) {
    return QFile::exists(resource_path(name));
}

QPixmap pixmap(const QString& name, int size, const QColor& colour) {
    const qreal ratio = screen_ratio();
    const QString key = QStringLiteral("tv-icon:%1:%2:%3:%4").arg(name).arg(size).arg(colour.rgba()).arg(ratio);
    QPixmap cached;
    if (QPixmapCache::find(key, &cached)) return cached;

    QPixmap result(QSize(size, size) * ratio);
    result.setDevicePixelRatio(ratio);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::Antialiasing);
    QSvgRenderer renderer(tinted_svg(name, colour));
    if (renderer.isValid()) {
        renderer.render(&painter, QRectF(0, 0, size, size));
    } else {
        draw_placeholder(painter, size, colour);
    }
    painter.end();
    QPixmapCache::insert(key, result);
    return result;
}

QIcon icon(const QString& name, const QColor& colour) {
    QIcon result;
    for (int size : {16, 24, 32}) {
        result.addPixmap(pixmap(name, size, colour), QIcon::Normal);
        QColor faded = colour;
        faded.setAlphaF(0.4f);
        result.addPixmap(pixmap(name, size, faded), QIcon::Disabled);
    }
    return result;
}

QIcon icon(const QString& name) {
    return icon(name, theme::to_qcolor(theme::current_palette().foreground));
}

}  // namespace tarvintel_ui::icons
