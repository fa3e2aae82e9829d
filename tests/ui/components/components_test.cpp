/*
 * Widget tests for the shared components. Each test builds a component, shows or grabs it where
 * layout or painting matters, and checks its children, text format, sizes or pixels. Tests that
 * change the skin with apply_theme set it back to ClassicBlue at the end, so later tests start
 * from the same palette. The opener test swaps in a recording function and puts the previous one
 * back.
 */
#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "components/card.h"
#include "components/elided_label.h"
#include "components/empty_state.h"
#include "components/error_bar.h"
#include "components/open_in_explorer.h"
#include "components/text_label.h"
#include "theme/theme.h"

using namespace tarvintel_ui::components;
using tarvintel_core::Skin;
using tarvintel_core::ThemePreference;

TEST(ErrorBar, LongMessageKeepsTheButtonVisibleAtTheRightEnd) {
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* button = new QPushButton(QStringLiteral("重试"));
    // 500 wide characters are far more than 600 px can show, so the message has to give way if the
    // button is to keep its room.
    auto* bar = ErrorBar::with_button(QString(500, QChar(u'错')), button);
    layout->addWidget(bar);
    window.resize(600, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    EXPECT_TRUE(button->isVisible());
    // The button must keep at least its size-hint width, not be squeezed by the message.
    EXPECT_GE(button->width(), button->sizeHint().width());
    // The button's rectangle, mapped into the bar's coordinates, must lie wholly inside the bar.
    const QRect in_bar(button->mapTo(bar, QPoint(0, 0)), button->size());
    EXPECT_TRUE(bar->rect().contains(in_bar)) << in_bar.x() << "+" << in_bar.width() << " in " << bar->width();
    EXPECT_LE(bar->width(), 600);
}

TEST(ErrorBar, WithoutTrailingWidgetShowsIconAndMessage) {
    ErrorBar bar(QStringLiteral("<b>not markup</b>"));
    // The message comes back exactly as given, tags included, and its label shows it as plain
    // text.
    EXPECT_EQ(bar.message(), QStringLiteral("<b>not markup</b>"));
    auto* message = bar.findChild<QLabel*>(QStringLiteral("error-bar-message"));
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->textFormat(), Qt::PlainText);
    EXPECT_EQ(bar.findChildren<QPushButton*>().size(), 0);
    // With no trailing widget there is no button and exactly two labels.
    EXPECT_EQ(bar.findChildren<QLabel*>().size(), 2);
}

TEST(MetricCard, HasTwoTextLinesWithoutDetailAndThreeWithOne) {
    card::MetricCard plain(QStringLiteral("CPU"), QStringLiteral("12%"), std::nullopt, card::Tone::Accent);
    // The label count goes from 2 to 3 and back as a detail is given, then cleared or set with
    // set_detail.
    EXPECT_EQ(plain.findChildren<QLabel*>().size(), 2);

    card::MetricCard detailed(QStringLiteral("内存"), QStringLiteral("40%"), QStringLiteral("1.2 / 3 GB"),
                              card::Tone::Violet);
    EXPECT_EQ(detailed.findChildren<QLabel*>().size(), 3);

    detailed.set_detail(std::nullopt);
    EXPECT_EQ(detailed.findChildren<QLabel*>().size(), 2);
    plain.set_detail(QStringLiteral("x"));
    EXPECT_EQ(plain.findChildren<QLabel*>().size(), 3);
}

TEST(MetricCard, AccentToneFollowsTheSkinAndFixedTonesDoNot) {
    using tarvintel_ui::theme::apply_theme;
    apply_theme(ThemePreference::Light, Skin::ClassicBlue, std::nullopt);
    card::MetricCard accent(QStringLiteral("a"), QStringLiteral("1"), std::nullopt, card::Tone::Accent);
    card::MetricCard green(QStringLiteral("b"), QStringLiteral("2"), std::nullopt, card::Tone::Green);
    for (auto* c : {&accent, &green}) c->resize(160, 90);
    // The same spot is sampled before and after the skin change; only the accent card's colour
    // there may move.
    const QPoint spot(80, 80);
    const QRgb accent_blue = accent.grab().toImage().pixel(spot);
    const QRgb green_before = green.grab().toImage().pixel(spot);

    apply_theme(ThemePreference::Light, Skin::Red, std::nullopt);
    EXPECT_NE(accent.grab().toImage().pixel(spot), accent_blue);
    EXPECT_EQ(green.grab().toImage().pixel(spot), green_before);
    // Set back so that later tests start from ClassicBlue.
    apply_theme(ThemePreference::Light, Skin::ClassicBlue, std::nullopt);
}

// Text from devices and users shows as written; a label of the inherited
// size follows its parent's font.
TEST(TextLabel, ShowsMarkupAsTextAndTakesItsOptions) {
    using tarvintel_ui::theme::TextRole;
    QWidget parent;
    // The parent's text size of 17 is what kInheritedTextSize must pick up, against the 12 given
    // explicitly to the first label.
    tarvintel_ui::theme::set_text_size(&parent, 17);
    QLabel* sized = text_label(QStringLiteral("<b>x</b>"), 12, TextRole::Muted, &parent,
                               {.id = QStringLiteral("sized"), .wrap = true});
    QLabel* inherited = text_label(QStringLiteral("y"), kInheritedTextSize, TextRole::Normal, &parent);
    ElidedLabel* elided =
        elided_text_label(QStringLiteral("<i>z</i>"), 11, TextRole::Danger, &parent, QStringLiteral("cut"));

    EXPECT_EQ(sized->textFormat(), Qt::PlainText);
    EXPECT_EQ(sized->objectName(), QStringLiteral("sized"));
    EXPECT_TRUE(sized->wordWrap());
    EXPECT_EQ(sized->font().pixelSize(), 12);
    EXPECT_EQ(sized->property("textRole").toString(), QStringLiteral("muted"));
    EXPECT_FALSE(inherited->wordWrap());
    EXPECT_EQ(inherited->font().pixelSize(), 17);
    EXPECT_EQ(elided->textFormat(), Qt::PlainText);
    EXPECT_EQ(elided->objectName(), QStringLiteral("cut"));
    EXPECT_EQ(elided->full_text(), QStringLiteral("<i>z</i>"));
    EXPECT_EQ(elided->property("textRole").toString(), QStringLiteral("danger"));
}

TEST(EmptyState, StartsWithTheTitleWhenThereIsNoIcon) {
    // An empty icon name gives no icon label, so the title is the first label.
    EmptyState without(QString(), QStringLiteral("未发现设备"), QStringLiteral("请重试"));
    EXPECT_EQ(without.findChild<QLabel*>(QStringLiteral("empty-state-icon")), nullptr);
    const auto labels = without.findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 2);
    EXPECT_EQ(labels[0]->text(), QStringLiteral("未发现设备"));

    EmptyState with(QStringLiteral("search"), QStringLiteral("t"), QStringLiteral("d"));
    auto* icon = with.findChild<QLabel*>(QStringLiteral("empty-state-icon"));
    ASSERT_NE(icon, nullptr);
    EXPECT_FALSE(icon->pixmap().isNull());
}

TEST(OpenInExplorer, StartsXdgOpenWithTheTargetAsItsOneArgument) {
    std::vector<std::pair<QString, QStringList>> calls;
    const Opener previous =
        set_opener([&](const QString& program, const QStringList& args) { calls.emplace_back(program, args); });
    open_in_explorer(QStringLiteral("/no/such folder; rm -rf ~"));
    open_in_explorer(QStringLiteral("https://example.invalid/a?b=c"));
    // Restored before the checks, so a failed ASSERT cannot leave the recorder installed for later
    // tests.
    set_opener(previous);

    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].first, QStringLiteral("xdg-open"));
    // A path with a space and shell characters must arrive as a single argument, not split or
    // passed through a shell.
    EXPECT_EQ(calls[0].second, QStringList{QStringLiteral("/no/such folder; rm -rf ~")});
    // A URL with a query string is passed through unchanged as the only argument.
    EXPECT_EQ(calls[1].second, QStringList{QStringLiteral("https://example.invalid/a?b=c")});
}
