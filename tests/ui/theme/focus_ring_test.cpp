#include <gtest/gtest.h>

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

#include <array>
#include <memory>

#include "theme/focus_ring.h"
#include "theme/theme.h"

using namespace tarvintel_ui;
using tarvintel_core::Skin;
using tarvintel_core::ThemePreference;

namespace {

// A row of a text field and one button of each look.
struct ButtonRow {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QLineEdit* field = new QLineEdit(window.get());
    std::vector<QPushButton*> buttons;

    ButtonRow() {
        auto* row = new QHBoxLayout(window.get());
        row->setContentsMargins(12, 12, 12, 12);
        row->setSpacing(12);
        row->addWidget(field);
        for (const char* variant : {"", "primary", "danger", "ghost"}) {
            auto* button = new QPushButton(QStringLiteral("确定"), window.get());
            theme::set_button_variant(button, QString::fromLatin1(variant));
            row->addWidget(button);
            buttons.push_back(button);
        }
        window->show();
        window->activateWindow();
    }
};

// Ring-coloured pixels in the band just outside the widget's left edge.
int ring_pixels_beside(QWidget* widget) {
    QWidget* parent = widget->parentWidget();
    const QImage shot = parent->grab().toImage();
    const QRgb ring = theme::to_qcolor(theme::current_palette().ring).rgb();
    int found = 0;
    const QRect box = widget->geometry();
    for (int x = box.left() - 3; x < box.left(); ++x) {
        found += shot.pixel(x, box.center().y()) == ring ? 1 : 0;
    }
    return found;
}

// Ring-coloured pixels in the band of `width` px just outside each side of
// `widget`, in a grab of its window, in the order left, top, right, bottom.
std::array<int, 4> ring_pixels_around(QWidget* widget) {
    QWidget* window = widget->window();
    const QImage shot = window->grab().toImage();
    const QRgb ring = theme::to_qcolor(theme::current_palette().ring).rgb();
    const QRect box(widget->mapTo(window, QPoint()), widget->size());
    auto count = [&](QRect band) {
        int found = 0;
        band &= shot.rect();
        for (int y = band.top(); y <= band.bottom(); ++y) {
            for (int x = band.left(); x <= band.right(); ++x) found += shot.pixel(x, y) == ring ? 1 : 0;
        }
        return found;
    };
    const int width = 3;
    return {count(QRect(box.left() - width, box.top(), width, box.height())),
            count(QRect(box.left(), box.top() - width, box.width(), width)),
            count(QRect(box.right() + 1, box.top(), width, box.height())),
            count(QRect(box.left(), box.bottom() + 1, box.width(), width))};
}

void press_a_key(QWidget* widget) { QTest::keyClick(widget, Qt::Key_Shift); }

// A window whose controls sit flush against the edges of their containers:
// a button alone in a box without margins, and a check box in a scroll area.
struct FlushControls {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QPushButton* button = nullptr;
    QCheckBox* check = nullptr;
    QScrollArea* area = nullptr;

    FlushControls() {
        auto* column = new QVBoxLayout(window.get());
        column->setContentsMargins(16, 16, 16, 16);
        column->setSpacing(16);
        auto* box = new QWidget(window.get());
        auto* box_row = new QHBoxLayout(box);
        box_row->setContentsMargins(0, 0, 0, 0);
        button = new QPushButton(QStringLiteral("截图"), box);
        box_row->addWidget(button);
        box_row->addStretch(1);
        column->addWidget(box);
        area = new QScrollArea(window.get());
        area->setFocusPolicy(Qt::NoFocus);
        area->setWidgetResizable(true);
        auto* content = new QWidget;
        auto* content_column = new QVBoxLayout(content);
        content_column->setContentsMargins(0, 0, 0, 0);
        check = new QCheckBox(QStringLiteral("自动截图"), content);
        content_column->addWidget(check, 0, Qt::AlignLeft);
        content_column->addStretch(1);
        area->setWidget(content);
        column->addWidget(area);
        window->resize(320, 240);
        window->show();
        window->activateWindow();
    }
};

}  // namespace

TEST(FocusRing, AControlAtItsContainersEdgeGetsTheWholeRing) {
    theme::apply_theme(ThemePreference::Light, Skin::ClassicBlue, std::nullopt);
    FlushControls controls;
    ASSERT_TRUE(QTest::qWaitForWindowActive(controls.window.get()));
    controls.button->setFocus(Qt::TabFocusReason);
    press_a_key(controls.button);
    ASSERT_EQ(theme::focus_ring_target(), controls.button);
    const std::array<int, 4> sides = ring_pixels_around(controls.button);
    for (int side = 0; side < 4; ++side) {
        SCOPED_TRACE(side);
        EXPECT_GT(sides[side], 0);
    }
    // A scroll area's viewport still bounds the ring, as it cuts the control
    // once scrolled: flush at its top left, the ring shows on the two sides
    // inside it and paints nothing outside it.
    controls.check->setFocus(Qt::TabFocusReason);
    press_a_key(controls.check);
    ASSERT_EQ(theme::focus_ring_target(), controls.check);
    const std::array<int, 4> check_sides = ring_pixels_around(controls.check);
    EXPECT_EQ(check_sides[0], 0);
    EXPECT_EQ(check_sides[1], 0);
    EXPECT_GT(check_sides[2], 0);
    EXPECT_GT(check_sides[3], 0);
}

// One control, one mark: with the ring around it, a control draws no focus
// rectangle of its own, from the keyboard or after a click.
TEST(FocusRing, AFocusedControlLooksAsUnfocusedInsideTheRing) {
    theme::apply_theme(ThemePreference::Light, Skin::ClassicBlue, std::nullopt);
    ButtonRow row;
    auto* check = new QCheckBox(QStringLiteral("自动截图"), row.window.get());
    auto* radio = new QRadioButton(QStringLiteral("深色"), row.window.get());
    row.window->layout()->addWidget(check);
    row.window->layout()->addWidget(radio);
    std::vector<QWidget*> controls(row.buttons.begin(), row.buttons.end());
    controls.push_back(check);
    controls.push_back(radio);
    ASSERT_TRUE(QTest::qWaitForWindowActive(row.window.get()));
    for (QWidget* control : controls) {
        SCOPED_TRACE(control->metaObject()->className() +
                     (" " + control->property("variant").toString().toStdString()));
        row.field->setFocus();
        const QImage unfocused = control->grab().toImage();
        row.field->setFocus();
        QTest::keyClick(row.field, Qt::Key_Tab);  // from the keyboard
        while (QApplication::focusWidget() != control) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(control->grab().toImage(), unfocused) << "focused from the keyboard";
        // A click elsewhere, and the focus moving on without a key.
        QTest::mouseClick(row.field, Qt::LeftButton);
        control->setFocus(Qt::OtherFocusReason);
        EXPECT_EQ(theme::focus_ring_target(), nullptr);
        EXPECT_EQ(control->grab().toImage(), unfocused) << "focused after a click";
    }
}

TEST(FocusRing, AContainerGivenTheFocusGetsNoRing) {
    theme::apply_theme(ThemePreference::Light, Skin::ClassicBlue, std::nullopt);
    FlushControls controls;
    ASSERT_TRUE(QTest::qWaitForWindowActive(controls.window.get()));
    QWidget* box = controls.button->parentWidget();
    box->setFocus(Qt::OtherFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), box);
    press_a_key(box);
    EXPECT_EQ(theme::focus_ring_target(), nullptr);
}

TEST(FocusRing, TabShowsARingOnEveryButtonLookInBothThemesAndAClickLeavesNone) {
    for (ThemePreference preference : {ThemePreference::Light, ThemePreference::Dark}) {
        theme::apply_theme(preference, Skin::ClassicBlue, std::nullopt);
        SCOPED_TRACE(preference == ThemePreference::Dark ? "dark" : "light");
        ButtonRow row;
        ASSERT_TRUE(QTest::qWaitForWindowActive(row.window.get()));
        row.field->setFocus();
        for (QPushButton* button : row.buttons) {
            SCOPED_TRACE(button->property("variant").toString().toStdString());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            ASSERT_EQ(QApplication::focusWidget(), button);
            EXPECT_EQ(theme::focus_ring_target(), button);
            EXPECT_GT(ring_pixels_beside(button), 0);
        }
        QTest::mouseClick(row.buttons[1], Qt::LeftButton);
        EXPECT_EQ(QApplication::focusWidget(), row.buttons[1]);
        EXPECT_EQ(theme::focus_ring_target(), nullptr);
        EXPECT_EQ(ring_pixels_beside(row.buttons[1]), 0);
        // A text field shows its focus in its border, without the ring.
        QTest::keyClick(row.buttons[1], Qt::Key_Backtab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        EXPECT_EQ(QApplication::focusWidget(), row.field);
        EXPECT_EQ(theme::focus_ring_target(), nullptr);
    }
    theme::apply_theme(ThemePreference::Light, Skin::ClassicBlue, std::nullopt);
}
