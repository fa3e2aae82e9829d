#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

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

}  // namespace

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
