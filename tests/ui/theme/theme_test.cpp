/*
 * Checks apply_theme end to end: which mode System resolves to through the appearance probe, the
 * colours copied into the application QPalette and style sheet, and the two gradient helpers. Both
 * the probe and the theme are process-wide, so the fixture clears the probe and reapplies light
 * with the classic blue skin after each case.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QPalette>

#include "theme/palette.h"
#include "theme/theme.h"

using namespace tarvintel_ui::theme;
using tarvintel_core::Skin;
using tarvintel_core::ThemePreference;

namespace {

// Puts the application back into the default light theme afterwards.
class ThemeTest : public ::testing::Test {
protected:
    ~ThemeTest() override {
        set_appearance_probe({});
        apply_theme(ThemePreference::Light, Skin::ClassicBlue, std::nullopt);
    }
};

QColor app_colour(QPalette::ColorRole role) { return QApplication::palette().color(role); }

}  // namespace

TEST_F(ThemeTest, SystemFollowsTheAppearanceProbe) {
    set_appearance_probe([] { return Mode::Dark; });
    apply_theme(ThemePreference::System, Skin::Green, std::nullopt);
    EXPECT_EQ(current_mode(), Mode::Dark);
    EXPECT_EQ(current_palette(), build_palette(ThemePreference::Dark, Skin::Green, std::nullopt));
    EXPECT_EQ(app_colour(QPalette::Window), QColor(0x09, 0x09, 0x0B));
    EXPECT_EQ(app_colour(QPalette::WindowText), QColor(0xFA, 0xFA, 0xFA));
    EXPECT_EQ(app_colour(QPalette::Highlight), QColor(0x2E, 0x7D, 0x32));

    set_appearance_probe([] { return Mode::Light; });
    apply_theme(ThemePreference::System, Skin::Green, std::nullopt);
    EXPECT_EQ(current_mode(), Mode::Light);
    EXPECT_EQ(app_colour(QPalette::Window), QColor(0xFF, 0xFF, 0xFF));
}

TEST_F(ThemeTest, ExplicitModeIgnoresTheSystem) {
    set_appearance_probe([] { return Mode::Light; });
    apply_theme(ThemePreference::Dark, Skin::Navy, "#979797");
    EXPECT_EQ(current_mode(), Mode::Dark);
    // The custom accent overrides the Navy skin. 0x979797 lies above the brightness threshold, so
    // highlighted text gets 0x09090B, and LinkVisited carries the accent's hover, 0xA3A3A3.
    EXPECT_EQ(app_colour(QPalette::Highlight), QColor(0x97, 0x97, 0x97));
    EXPECT_EQ(app_colour(QPalette::HighlightedText), QColor(0x09, 0x09, 0x0B));
    EXPECT_EQ(app_colour(QPalette::LinkVisited), QColor(0xA3, 0xA3, 0xA3));
}

TEST_F(ThemeTest, StyleSheetIsBuiltFromThePalette) {
    apply_theme(ThemePreference::Light, Skin::Orange, std::nullopt);
    const QString sheet = qApp->styleSheet();
    EXPECT_TRUE(sheet.contains(QStringLiteral("#e65100"), Qt::CaseInsensitive));  // primary buttons
    EXPECT_TRUE(sheet.contains(QStringLiteral("#ef6c00"), Qt::CaseInsensitive));  // their hover
    // 229, 62, 62 is 0xE53E3E, a colour of the light base palette, drawn at 0.12 opacity.
    EXPECT_TRUE(sheet.contains(QStringLiteral("rgba(229, 62, 62, 0.120)")));      // error bar
}

TEST(Gradients, FadeAndDiagonal) {
    const QLinearGradient fade = fade_gradient(0x1E62EC, 0.1f);
    EXPECT_EQ(fade.start(), QPointF(0, 0));
    EXPECT_EQ(fade.finalStop(), QPointF(1, 0));
    ASSERT_EQ(fade.stops().size(), 2);
    // The fade runs left to right, from the colour at the given opacity to the same colour fully
    // transparent.
    EXPECT_NEAR(fade.stops()[0].second.alphaF(), 0.1, 0.01);
    EXPECT_EQ(fade.stops()[1].second.alpha(), 0);
    EXPECT_EQ(fade.stops()[1].second.rgb(), fade.stops()[0].second.rgb());

    // The diagonal gradient ends at (1, 1) and uses both colours as given, fully opaque.
    const QLinearGradient diagonal = diagonal_gradient(0x1E62EC, 0x3A75F5);
    EXPECT_EQ(diagonal.finalStop(), QPointF(1, 1));
    EXPECT_EQ(diagonal.stops()[0].second, QColor(0x1E, 0x62, 0xEC));
    EXPECT_EQ(diagonal.stops()[1].second, QColor(0x3A, 0x75, 0xF5));
}
