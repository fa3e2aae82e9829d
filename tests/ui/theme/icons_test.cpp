#include <gtest/gtest.h>

#include <QImage>

#include "theme/icons.h"

using namespace tarvintel_ui;

namespace {

bool has_pixel_of(const QPixmap& pixmap, QColor colour) {
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() == 255 && c.rgb() == colour.rgb()) return true;
        }
    }
    return false;
}

}  // namespace

TEST(Icons, EveryNameTheViewsUseHasADrawing) {
    const char* names[] = {
        // sidebar and title bar
        "hard-drive", "layout-dashboard", "folder", "chart-pie", "square-terminal", "cpu", "file-text", "settings",
        "info", "frame", "window-minimize", "window-maximize", "window-close",
        // shared components and toasts
        "triangle-alert", "circle-check", "circle-x",
        // toolbars and device panels
        "refresh-cw", "plus", "minus", "search", "trash", "delete", "eye", "ellipsis", "thermometer",
        "memory-stick", "battery-full", "microchip", "bot", "layers", "monitor", "copy", "replace", "ban", "close",
        "globe", "calendar", "arrow-up", "arrow-down", "folder-open", "play", "square", "save", "camera",
        "sparkles", "chevron-down", "chevron-right", "power"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(icons::exists(QString::fromLatin1(name)));
        EXPECT_TRUE(has_pixel_of(icons::pixmap(QString::fromLatin1(name), 24, Qt::red), Qt::red));
    }
}

TEST(Icons, MissingNameGivesAPlaceholder) {
    EXPECT_FALSE(icons::exists(QStringLiteral("no-such-icon")));
    const QPixmap placeholder = icons::pixmap(QStringLiteral("no-such-icon"), 24, Qt::blue);
    EXPECT_EQ(placeholder.deviceIndependentSize().toSize(), QSize(24, 24));
    EXPECT_TRUE(has_pixel_of(placeholder, Qt::blue));
    EXPECT_FALSE(icons::icon(QStringLiteral("../../etc/passwd")).isNull());
}

TEST(Icons, AliasesReachTheSameDrawing) {
    EXPECT_TRUE(icons::exists(QStringLiteral("x")));
    EXPECT_TRUE(icons::exists(QStringLiteral("refresh")));
}
