/*
 * Covers what follows a change of the global theme: fill_palette templates, palette followers,
 * refilled inline style sheets, icons recoloured from palette members, and how buttons and check
 * boxes render in both modes. The theme is process-wide state reached through apply_theme and
 * observed through current_palette and widget rendering. The ThemeChange fixture therefore sets
 * light before and after each case.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <ostream>

#include <memory>

#include "theme/icons.h"
#include "theme/palette_style.h"
#include "theme/theme.h"

using namespace tarvintel_ui;
using namespace tarvintel_ui::theme;
using tarvintel_core::Skin;
using tarvintel_core::ThemePreference;

// Declared inside Qt's namespace so that GoogleTest finds it by argument-dependent lookup and
// prints QString values as text in failure messages.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) { *out << text.toStdString(); }
QT_END_NAMESPACE

namespace {

Palette light() { return build_palette(ThemePreference::Light, Skin::ClassicBlue, std::nullopt); }
Palette dark() { return build_palette(ThemePreference::Dark, Skin::ClassicBlue, std::nullopt); }

void switch_to(ThemePreference preference) { apply_theme(preference, Skin::ClassicBlue, std::nullopt); }

// The colour of the most opaque pixel: the stroke of a line icon.
QColor stroke_colour(const QPixmap& pixmap) {
    // Converted to one known 32-bit format before reading pixels. Because the comparison is
    // strictly greater, the first pixel with the highest alpha wins ties.
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    QColor best(Qt::transparent);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() > best.alpha()) best = c;
        }
    }
    return best;
}

class ThemeChange : public ::testing::Test {
protected:
    ThemeChange() { switch_to(ThemePreference::Light); }
    ~ThemeChange() override { switch_to(ThemePreference::Light); }
};

}  // namespace

TEST(FillPalette, NamesBecomeThePaletteColours) {
    struct Case {
        const char* sheet;
        const char* light;
        const char* dark;
    };
    // Names take three forms: {name} becomes lower-case hex, {name@alpha} becomes rgba() with
    // three decimals, and {name@alpha over other} becomes the blend as opaque hex. As a worked
    // blend, half of 0xf5 (245) over 0xff (255) gives 250 (0xfa), and half of 0xfa over 0xff gives
    // 252.5, rounded to 253 (0xfd). Unknown names, malformed forms and other spellings or spacing
    // stay as written.
    const Case cases[] = {
        {"border: 1px solid {border};", "border: 1px solid #e2e8f0;", "border: 1px solid #27272a;"},
        {"background: {accent@0.15};", "background: rgba(30, 98, 236, 0.150);",
         "background: rgba(30, 98, 236, 0.150);"},
        {"a {muted_foreground} b {foreground}", "a #606b85 b #1a202c", "a #a1a1aa b #fafafa"},
        {"a {segment_track} b {segment_selected_foreground}", "a #f5f7fa b #ffffff", "a #27272a b #fafafa"},
        // Half of #f5f7fa over #ffffff, half of #27272a over the dark card.
        {"background: {muted@0.5 over card};", "background: #fafbfd;", "background: #18181b;"},
        {"a {muted@0.5 over no_such_colour}", "a {muted@0.5 over no_such_colour}", "a {muted@0.5 over no_such_colour}"},
        {"color: {no_such_colour};", "color: {no_such_colour};", "color: {no_such_colour};"},
        {"QFrame#x { border: none; }", "QFrame#x { border: none; }", "QFrame#x { border: none; }"},
        // Only a whole name is replaced: braces around it stay, broken names stay as written.
        {"{{border}}", "{#e2e8f0}", "{#27272a}"},
        {"a {accent@} {accent@0.5 over } {border", "a {accent@} {accent@0.5 over } {border",
         "a {accent@} {accent@0.5 over } {border"},
        {"{ border } {Border} {border}", "{ border } {Border} #e2e8f0", "{ border } {Border} #27272a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sheet);
        EXPECT_EQ(fill_palette(QString::fromLatin1(c.sheet), light()), QString::fromLatin1(c.light));
        EXPECT_EQ(fill_palette(QString::fromLatin1(c.sheet), dark()), QString::fromLatin1(c.dark));
    }
}

TEST_F(ThemeChange, FollowersRunNowAndOnEveryChangeUntilTheirContextDies) {
    auto context = std::make_unique<QObject>();
    std::vector<Rgb> seen;
    // follow_palette runs the callback once on registration, which records the first 0xFFFFFF, and
    // again after each switch.
    follow_palette(context.get(), [&seen] { seen.push_back(current_palette().background); });
    switch_to(ThemePreference::Dark);
    switch_to(ThemePreference::Light);
    EXPECT_EQ(seen, (std::vector<Rgb>{0xFFFFFF, 0x09090B, 0xFFFFFF}));

    // Destroying the context object ends the follow, so the next switch adds nothing.
    context.reset();
    switch_to(ThemePreference::Dark);
    EXPECT_EQ(seen.size(), 3u);
}

TEST_F(ThemeChange, InlineSheetsAreRefilledAndTheLastOneWins) {
    QWidget widget;
    set_palette_style_sheet(&widget, QStringLiteral("border: 1px solid {border};"));
    // The second call replaces the first template instead of adding to it, and the widget's
    // template is refilled on every switch.
    set_palette_style_sheet(&widget, QStringLiteral("background: {muted};"));
    EXPECT_EQ(widget.styleSheet(), QStringLiteral("background: #f5f7fa;"));
    switch_to(ThemePreference::Dark);
    EXPECT_EQ(widget.styleSheet(), QStringLiteral("background: #27272a;"));
    switch_to(ThemePreference::Light);
    EXPECT_EQ(widget.styleSheet(), QStringLiteral("background: #f5f7fa;"));
}

TEST_F(ThemeChange, IconsAreRedrawnInTheNewPaletteBothWays) {
    QPushButton button;
    button.setIcon(theme::icons::icon(QStringLiteral("refresh-cw")));
    QPushButton accent;
    // The optional member pointer picks the Palette colour the icon is drawn in; without it the
    // icon uses foreground, as the loop checks.
    accent.setIcon(theme::icons::icon(QStringLiteral("folder"), &Palette::accent_foreground));
    QLabel label;
    theme::icons::set_label_icon(&label, QStringLiteral("triangle-alert"), 16, &Palette::danger);

    for (ThemePreference preference : {ThemePreference::Dark, ThemePreference::Light, ThemePreference::Dark}) {
        switch_to(preference);
        const Palette& p = current_palette();
        SCOPED_TRACE(p.background);
        EXPECT_EQ(stroke_colour(button.icon().pixmap(24)).rgb(), to_qcolor(p.foreground).rgb());
        EXPECT_EQ(stroke_colour(accent.icon().pixmap(24)).rgb(), to_qcolor(p.accent_foreground).rgb());
        EXPECT_EQ(stroke_colour(label.pixmap()).rgb(), to_qcolor(p.danger).rgb());
        // The disabled mode must draw a faded stroke: visible (alpha above 0) but under half
        // opacity.
        const QColor disabled = stroke_colour(button.icon().pixmap(QSize(24, 24), QIcon::Disabled));
        EXPECT_GT(disabled.alpha(), 0);
        EXPECT_LT(disabled.alpha(), 128);
    }
}

TEST_F(ThemeChange, IconsKeepTheirNameAndScaleForTheScreen) {
    const QIcon icon = theme::icons::icon(QStringLiteral("settings"));
    EXPECT_EQ(icon.name(), QStringLiteral("settings"));
    // Requesting 16 × 16 at device pixel ratio 2 must give 32 × 32 device pixels that still
    // measure 16 × 16 logically.
    const QPixmap sharp = icon.pixmap(QSize(16, 16), 2.0);
    EXPECT_EQ(sharp.size(), QSize(32, 32));
    EXPECT_EQ(sharp.deviceIndependentSize().toSize(), QSize(16, 16));
}

namespace {

QImage drawn(QWidget& widget) {
    // Polishing first applies the style sheet, so sizeHint reflects it. The 90 × 28 minimum leaves
    // room to sample the fill at x = 4, clear of the text.
    widget.ensurePolished();
    widget.resize(widget.sizeHint().expandedTo(QSize(90, 28)));
    return widget.grab().toImage();
}

}  // namespace

TEST_F(ThemeChange, DisabledButtonsOfEveryVariantLookDisabledInBothThemes) {
    for (ThemePreference preference : {ThemePreference::Light, ThemePreference::Dark, ThemePreference::Light}) {
        switch_to(preference);
        // The empty string is the default variant. Its first character is '\0', so the fill check
        // below covers only "primary" and "danger".
        for (const char* variant : {"", "primary", "danger", "ghost"}) {
            SCOPED_TRACE(std::string(variant) + (preference == ThemePreference::Dark ? " dark" : " light"));
            QPushButton enabled(QStringLiteral("删除"));
            QPushButton disabled(QStringLiteral("删除"));
            set_button_variant(&enabled, QString::fromLatin1(variant));
            set_button_variant(&disabled, QString::fromLatin1(variant));
            disabled.setEnabled(false);
            // Any visible difference is enough for every variant; the filled variants must also
            // change the colour of their fill.
            EXPECT_NE(drawn(enabled), drawn(disabled));
            // The fill just inside the border, away from the text.
            const QImage on = drawn(enabled);
            const QImage off = drawn(disabled);
            if (*variant == 'p' || *variant == 'd') {
                EXPECT_NE(on.pixelColor(4, on.height() / 2).rgb(), off.pixelColor(4, off.height() / 2).rgb());
            }
        }
    }
}

TEST_F(ThemeChange, CheckBoxesAndRadioButtonsStayVisibleAfterEverySwitch) {
    for (ThemePreference preference : {ThemePreference::Dark, ThemePreference::Light, ThemePreference::Dark}) {
        switch_to(preference);
        const QRgb background = to_qcolor(current_palette().background).rgb();
        for (int kind = 0; kind < 2; ++kind) {
            std::unique_ptr<QAbstractButton> button;
            if (kind == 0) button = std::make_unique<QCheckBox>();
            else button = std::make_unique<QRadioButton>();
            SCOPED_TRACE(kind);
            const QImage image = drawn(*button);
            // The unchecked indicator's outline differs clearly from the background.
            int outline = 0;
            // Only the leftmost 24 columns are scanned. More than 8 pixels whose lightness differs
            // from the background by over 60 must be found after each switch.
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < 24 && x < image.width(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    const QColor b = QColor::fromRgb(background);
                    if (std::abs(c.lightness() - b.lightness()) > 60) ++outline;
                }
            }
            EXPECT_GT(outline, 8);
        }
    }
}
