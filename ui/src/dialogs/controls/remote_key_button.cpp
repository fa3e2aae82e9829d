/*
 * Turns QPushButton's press handling into held and let_go signals for the remote, and sizes the
 * button from the given width.
 */
#include "dialogs/controls/remote_key_button.h"

#include <QGuiApplication>
#include <QMouseEvent>

#include <algorithm>

namespace tarvintel_ui::dialogs {

RemoteKeyButton::RemoteKeyButton(const QString& face, int width, QWidget* parent)
    : QPushButton(face, parent), width_(width) {
    // Little padding keeps the faces readable when the media row shrinks.
    setStyleSheet(QStringLiteral("QPushButton { padding-left: 2px; padding-right: 2px; }"));
    setMaximumWidth(width);
    // Fixed vertically and preferred horizontally, so the row may squeeze the button between
    // minimumSizeHint and the maximum width.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize RemoteKeyButton::sizeHint() const { return {width_, QPushButton::sizeHint().height()}; }

QSize RemoteKeyButton::minimumSizeHint() const {
    const QSize face = QPushButton::sizeHint();
    // The result is at least the face width or 24 px, whichever is larger, and at most width_. A
    // face 40 wide on a 60 key gives 40; a face 10 wide gives 24.
    return {std::min(std::max(24, face.width()), width_), face.height()};
}

void RemoteKeyButton::mousePressEvent(QMouseEvent* event) {
    QPushButton::mousePressEvent(event);
    if (event->button() == Qt::LeftButton) emit held();
}

void RemoteKeyButton::mouseReleaseEvent(QMouseEvent* event) {
    QPushButton::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton) emit let_go();
}

void RemoteKeyButton::leaveEvent(QEvent* event) {
    QPushButton::leaveEvent(event);
    if (!QGuiApplication::mouseButtons().testFlag(Qt::LeftButton)) emit let_go();
}

}  // namespace tarvintel_ui::dialogs
