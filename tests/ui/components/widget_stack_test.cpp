/*
 * Tests WidgetStack, a container that shows one of the widgets added to it at a time. StackWindow
 * builds a window with a button outside the stack and a stack holding two pages, each with a label
 * and a line edit; the first page added becomes current. The tests check three things. Pages are
 * not styled before the window shows. Only the current page is visible, and it fills the stack.
 * Switching with set_current, including through nullptr, moves focus only when focus was inside
 * the old page.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "components/widget_stack.h"

using tarvintel_ui::components::WidgetStack;

namespace {

struct StackWindow {
    QWidget window;
    QPushButton* outside = nullptr;
    WidgetStack* stack = nullptr;
    QWidget* first = nullptr;
    QWidget* second = nullptr;
    QLineEdit* first_input = nullptr;
    QLineEdit* second_input = nullptr;

    StackWindow() {
        auto* column = new QVBoxLayout(&window);
        outside = new QPushButton(QStringLiteral("outside"), &window);
        column->addWidget(outside);
        stack = new WidgetStack(&window);
        column->addWidget(stack);
        first = page(&first_input);
        second = page(&second_input);
        stack->add(first);
        stack->add(second);
        window.resize(400, 300);
    }

    // Each page is created as a child of the stack before add is called, so stack must be set
    // first.
    QWidget* page(QLineEdit** input) {
        auto* page = new QWidget(stack);
        auto* layout = new QVBoxLayout(page);
        layout->addWidget(new QLabel(QStringLiteral("一段说明文字"), page));
        *input = new QLineEdit(page);
        layout->addWidget(*input);
        return page;
    }

    void show() {
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
};

}  // namespace

TEST(WidgetStack, TheFirstWidgetIsCurrentAndIsStyledOnlyWhenTheWindowShows) {
    StackWindow w;
    EXPECT_EQ(w.stack->current(), w.first);
    // Adding pages must not polish them; that waits for the window to show.
    EXPECT_FALSE(w.first->testAttribute(Qt::WA_WState_Polished)) << "styled before the window showed";
    ASSERT_NO_FATAL_FAILURE(w.show());
    EXPECT_TRUE(w.first->isVisible());
    EXPECT_FALSE(w.second->isVisible());
    EXPECT_EQ(w.first->geometry(), w.stack->rect());
}

TEST(WidgetStack, SwitchingShowsOnlyTheNewCurrentWidgetInTheWholeStack) {
    StackWindow w;
    ASSERT_NO_FATAL_FAILURE(w.show());
    w.stack->set_current(w.second);
    EXPECT_EQ(w.stack->current(), w.second);
    EXPECT_FALSE(w.first->isVisible());
    EXPECT_TRUE(w.second->isVisible());
    // qWait(0) lets pending events run, so the layout can give the new page the whole stack rect.
    QTest::qWait(0);
    EXPECT_EQ(w.second->geometry(), w.stack->rect());

    // Passing nullptr and then the same page again must still leave that page current and visible.
    w.stack->set_current(nullptr);
    w.stack->set_current(w.second);
    EXPECT_EQ(w.stack->current(), w.second);
    EXPECT_TRUE(w.second->isVisible());
}

TEST(WidgetStack, FocusFollowsTheSwitchOnlyWhenItWasInTheOldWidget) {
    StackWindow w;
    ASSERT_NO_FATAL_FAILURE(w.show());
    w.first_input->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), w.first_input);
    w.stack->set_current(w.second);
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    EXPECT_TRUE(focus == w.second || w.second->isAncestorOf(focus)) << focus->metaObject()->className();

    // With focus outside the stack, a switch leaves focus where it is.
    w.outside->setFocus();
    w.stack->set_current(w.first);
    EXPECT_EQ(QApplication::focusWidget(), w.outside);
}
