/*
 * Restores edge resizing for a frameless window through an application-wide event filter. The
 * filter looks at mouse moves and presses aimed at any widget in the window. edges_at decides
 * which window edges lie within a 5-pixel band of the pointer. Hovering with no button pressed
 * keeps one override cursor in place and updates it, and cursor_set_ keeps the pushes and restores
 * balanced. A left press on an edge starts the window system's own resize and consumes the press.
 */
#include "shell/edge_resizer.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace tarvintel_ui::shell {
namespace {

// The width in pixels of the band along each edge that counts as a grip.
constexpr int kGrip = 5;

Qt::CursorShape cursor_for(Qt::Edges edges) {
    const bool left = edges & Qt::LeftEdge, right = edges & Qt::RightEdge;
    const bool top = edges & Qt::TopEdge, bottom = edges & Qt::BottomEdge;
    // Opposite corners share a cursor: top-left and bottom-right both use the falling-diagonal
    // cursor.
    if ((left && top) || (right && bottom)) return Qt::SizeFDiagCursor;
    if ((right && top) || (left && bottom)) return Qt::SizeBDiagCursor;
    if (left || right) return Qt::SizeHorCursor;
    // The vertical cursor is the fallback for the top or bottom edge alone. Callers only pass a
    // non-empty set of edges.
    return Qt::SizeVerCursor;
}

}  // namespace

// The filter is installed on the application, not the window, because the edge pixels are usually
// covered by child widgets that receive the events. Being parented to the window, it is deleted
// along with it.
EdgeResizer::EdgeResizer(QWidget* window) : QObject(window), window_(window) { qApp->installEventFilter(this); }

Qt::Edges EdgeResizer::edges_at(const QPoint& global) const {
    // A maximized or full-screen window has no resizable edges.
    if (window_->isMaximized() || window_->isFullScreen()) return {};
    const QPoint p = window_->mapFromGlobal(global);
    const QRect r = window_->rect();
    if (!r.contains(p)) return {};
    Qt::Edges edges;
    if (p.x() < kGrip) edges |= Qt::LeftEdge;
    // For example, in an 800-pixel-wide window, x = 797 satisfies 797 >= 795 and counts as the
    // right edge. A point near a corner gets two edges.
    if (p.x() >= r.width() - kGrip) edges |= Qt::RightEdge;
    if (p.y() < kGrip) edges |= Qt::TopEdge;
    if (p.y() >= r.height() - kGrip) edges |= Qt::BottomEdge;
    return edges;
}

bool EdgeResizer::eventFilter(QObject* watched, QEvent* event) {
    const auto type = event->type();
    if (type != QEvent::MouseMove && type != QEvent::MouseButtonPress) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    // Events for widgets in other top-level windows pass through untouched.
    if (widget == nullptr || widget->window() != window_) return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    const Qt::Edges edges = edges_at(mouse->globalPosition().toPoint());
    // The cursor is only changed while hovering with no button held, so a drag that crosses an
    // edge does not change it.
    if (type == QEvent::MouseMove && mouse->buttons() == Qt::NoButton) {
        if (edges && !cursor_set_) {
            QApplication::setOverrideCursor(cursor_for(edges));
            cursor_set_ = true;
        } else if (edges && cursor_set_) {
            QApplication::changeOverrideCursor(cursor_for(edges));
        } else if (!edges && cursor_set_) {
            QApplication::restoreOverrideCursor();
            cursor_set_ = false;
        }
        return false;
    }
    // Only a left press on an edge starts a resize, and only when the window has a native handle.
    if (type == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton && edges &&
        window_->windowHandle() != nullptr) {
        window_->windowHandle()->startSystemResize(edges);
        // Returning true consumes the press, so the widget under the pointer does not also act on
        // it.
        return true;
    }
    return false;
}

}  // namespace tarvintel_ui::shell
