/*
 * A push button that emits held when the left button goes down and let_go when the left button is
 * released inside it. A release outside the button emits nothing, and the base class handles each
 * event first.
 */
#include "dialogs/hold_button.h"

#include <QMouseEvent>

namespace tarvintel_ui::dialogs {

HoldButton::HoldButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {}

void HoldButton::mousePressEvent(QMouseEvent* event) {
    QPushButton::mousePressEvent(event);
    if (event->button() == Qt::LeftButton) emit held();
}

void HoldButton::mouseReleaseEvent(QMouseEvent* event) {
    QPushButton::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit let_go();
}

}  // namespace tarvintel_ui::dialogs
