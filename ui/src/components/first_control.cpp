/*
 * Finds and focuses the first Tab stop inside a container by walking the focus chain onward from
 * the container.
 */
#include "components/first_control.h"

#include <QWidget>

namespace tarvintel_ui::components {
namespace {

bool takes_tab_focus(const QWidget* widget) {
    return widget->isVisible() && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus) != 0 &&
           widget->focusProxy() == nullptr;
}

}  // namespace

QWidget* first_control(const QWidget* container) {
    if (container == nullptr) return nullptr;
    // The chain is circular, so the walk ends when it comes back to the container; widgets outside
    // the container are skipped, not stopped at.
    for (QWidget* widget = container->nextInFocusChain(); widget != container; widget = widget->nextInFocusChain()) {
        if (container->isAncestorOf(widget) && takes_tab_focus(widget)) return widget;
    }
    return nullptr;
}

bool focus_first_control(const QWidget* container) {
    QWidget* control = first_control(container);
    if (control == nullptr) return false;
    control->setFocus(Qt::TabFocusReason);
    return true;
}

}  // namespace tarvintel_ui::components
