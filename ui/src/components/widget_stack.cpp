#include "components/widget_stack.h"

#include <QApplication>
#include <QGridLayout>

#include "components/first_control.h"

namespace tarvintel_ui::components {

WidgetStack::WidgetStack(QWidget* parent) : QFrame(parent) {
    layout_ = new QGridLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
}

void WidgetStack::add(QWidget* widget) {
    layout_->addWidget(widget, 0, 0);
    if (current_ != nullptr) {
        widget->hide();
        return;
    }
    // A child of a stack that is not on screen yet shows with it.
    current_ = widget;
    if (isVisible()) widget->show();
}

void WidgetStack::set_current(QWidget* widget) {
    if (widget == current_ || widget == nullptr) return;
    QWidget* const focus = QApplication::focusWidget();
    const bool focus_was_inside = focus != nullptr && current_ != nullptr && current_->isAncestorOf(focus);
    if (current_ != nullptr) current_->hide();
    current_ = widget;
    widget->show();
    if (focus_was_inside) {
        // Where the focus last was in `widget`, else its first control: never the container itself.
        QWidget* const target = widget->focusWidget();
        if (target != nullptr && target != widget) target->setFocus();
        else focus_first_control(widget);
    }
}

}  // namespace tarvintel_ui::components
