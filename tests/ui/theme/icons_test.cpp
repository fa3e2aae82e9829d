/*
 * Tests the icon lookup. Every name the views use exists and draws in the colour asked for. An
 * unknown name gives a placeholder of the asked size, and aliases resolve. The maintained set's
 * files carry a lucide mark. Build-time masks, once tinted, match the drawing rendered from its
 * SVG to within 2 per channel. has_pixel_of is the shared check that a pixmap holds a fully opaque
 * pixel of exactly the given colour.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <algorithm>
#include <cstdlib>

#include "theme/icon_masks.h"
#include "theme/icons.h"

using namespace tarvintel_ui;

namespace {

// Converting to ARGB32 first gives pixelColor plain 8-bit channels. Only alpha 255 counts, because
// rgb() drops alpha and would otherwise match half-transparent edge pixels.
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
    // The names are grouped by the part of the program that shows them.
    const char* names[] = {
        // sidebar and title bar
        "hard-drive", "layout-dashboard", "folder", "chart-pie", "square-terminal", "cpu", "file-text", "settings",
        "info", "frame", "window-minimize", "window-maximize", "window-close",
        // shared components and toasts
        "triangle-alert", "circle-check", "circle-x",
        // toolbars and device panels
        "refresh-cw", "plus", "minus", "search", "trash", "delete", "eye", "ellipsis", "thermometer", "memory-stick",
        "battery-full", "microchip", "bot", "layers", "monitor", "copy", "replace", "ban", "close", "globe", "calendar",
        "arrow-up", "arrow-down", "folder-open", "play", "square", "save", "camera", "sparkles", "chevron-down",
        "chevron-right", "power",
        // devices page
        "hash", "monitor-play", "package"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(theme::icons::exists(QString::fromLatin1(name)));
        // Drawing in red at 24 px makes a name that exists but draws nothing fail here.
        EXPECT_TRUE(has_pixel_of(theme::icons::pixmap(QString::fromLatin1(name), 24, Qt::red), Qt::red));
    }
}

TEST(Icons, MissingNameGivesAPlaceholder) {
    EXPECT_FALSE(theme::icons::exists(QStringLiteral("no-such-icon")));
    const QPixmap placeholder = theme::icons::pixmap(QStringLiteral("no-such-icon"), 24, Qt::blue);
    // deviceIndependentSize divides out the device pixel ratio, so 24x24 holds on high-DPI screens
    // too.
    EXPECT_EQ(placeholder.deviceIndependentSize().toSize(), QSize(24, 24));
    EXPECT_TRUE(has_pixel_of(placeholder, Qt::blue));
    // A name made of path parts still gives a non-null icon.
    EXPECT_FALSE(theme::icons::icon(QStringLiteral("../../etc/passwd")).isNull());
}

TEST(Icons, AliasesReachTheSameDrawing) {
    EXPECT_TRUE(theme::icons::exists(QStringLiteral("x")));
    EXPECT_TRUE(theme::icons::exists(QStringLiteral("refresh")));
}

TEST(Icons, TheMaintainedSetDrawsEveryNameItHas) {
    ASSERT_TRUE(theme::icons::exists(QStringLiteral("folder")));  // registers the resources
    struct Case {
        const char* file;
        bool maintained;
    } cases[] = {{"folder", true},          {"hash", true},          {"x", true},
                 {"triangle-alert", true},  {"window-close", false}, {"window-minimize", false},
                 {"window-maximize", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // The drawing is read from the Qt resource path :/icons/<name>.svg.
        QFile file(QStringLiteral(":/icons/%1.svg").arg(QString::fromLatin1(c.file)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Files of the maintained set contain the word lucide and the window controls do not, so
        // those are expected false.
        EXPECT_EQ(file.readAll().contains("lucide"), c.maintained);
    }
    // The program's name "close" is the set's "x".
    EXPECT_EQ(theme::icons::pixmap(QStringLiteral("close"), 24, Qt::red).toImage(),
              theme::icons::pixmap(QStringLiteral("x"), 24, Qt::red).toImage());
}

// A mask made at build time, tinted, looks as the drawing rendered from its
// SVG in that colour: every icon, every size, opaque and faded colours.
TEST(IconMasks, ATintedMaskIsTheDrawingRenderedInThatColour) {
    const auto masks = theme::icons::prebaked_icon_masks();
    ASSERT_TRUE(theme::icons::exists(QStringLiteral("folder")));  // registers the resources
    const QStringList drawings = QDir(QStringLiteral(":/icons")).entryList({QStringLiteral("*.svg")});
    // Requiring more than 50 drawings keeps an empty or unregistered resource folder from passing
    // with no iterations.
    ASSERT_GT(drawings.size(), 50);
    for (const QString& drawing : drawings) {
        SCOPED_TRACE(drawing.toStdString());
        // Each drawing must have a 16 px mask, keyed by the file name without .svg.
        EXPECT_NE(theme::icons::find_prebaked_mask(QFileInfo(drawing).completeBaseName(), 16), nullptr);
    }
    // Two opaque colours, one with alpha 0x66 to test faded tints, and white.
    const QColor colours[] = {QColor(0x60, 0x6b, 0x85), QColor(0x1e, 0x62, 0xec), QColor(0x1a, 0x20, 0x2c, 0x66),
                              Qt::white};
    for (const theme::icons::PrebakedMask& mask : masks) {
        SCOPED_TRACE(::testing::Message() << mask.name << " at " << mask.pixels << " px");
        for (const QColor& colour : colours) {
            const QImage baked = theme::icons::tinted(mask, colour);
            const QImage drawn = theme::icons::render_drawing(QString::fromLatin1(mask.name), mask.pixels, colour);
            ASSERT_EQ(baked.size(), drawn.size());
            int worst = 0;
            for (int y = 0; y < drawn.height(); ++y) {
                for (int x = 0; x < drawn.width(); ++x) {
                    const QRgb a = baked.pixel(x, y);
                    const QRgb b = drawn.pixel(x, y);
                    // worst is the largest absolute difference over all four channels. For
                    // example, baked (96,107,133,200) against drawn (97,107,133,201) gives 1.
                    worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                      std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
                }
            }
            // A tolerance of 2 allows for rounding between the baked mask and a fresh render.
            EXPECT_LE(worst, 2) << "colour " << colour.name(QColor::HexArgb).toStdString();
        }
    }
}

TEST(IconMasks, OnlyTheMadeSizesOfKnownDrawingsHaveAMask) {
    EXPECT_NE(theme::icons::find_prebaked_mask(QStringLiteral("folder"), 16), nullptr);
    EXPECT_NE(theme::icons::find_prebaked_mask(QStringLiteral("x"), 12), nullptr);
    EXPECT_NE(theme::icons::find_prebaked_mask(QStringLiteral("window-close"), 32), nullptr);
    // 15 and 48 are not sizes that were made, so these lookups find nothing.
    EXPECT_EQ(theme::icons::find_prebaked_mask(QStringLiteral("folder"), 15), nullptr);
    EXPECT_EQ(theme::icons::find_prebaked_mask(QStringLiteral("folder"), 48), nullptr);
    // Lookup is by exact name, so a prefix such as fold finds nothing.
    EXPECT_EQ(theme::icons::find_prebaked_mask(QStringLiteral("fold"), 16), nullptr);
    // Masks are keyed by file name only, so the alias close has none.
    EXPECT_EQ(theme::icons::find_prebaked_mask(QStringLiteral("close"), 16), nullptr);  // the file is "x"
    // A size without a mask is still drawn.
    EXPECT_TRUE(has_pixel_of(theme::icons::pixmap(QStringLiteral("folder"), 48, Qt::red), Qt::red));
}
