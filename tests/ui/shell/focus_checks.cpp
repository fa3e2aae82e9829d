/*
 * Checks the keyboard focus during the UI walks. It verifies that a page key lands on the page's
 * first control, that repeated Tab presses stop only at controls and in reading order, and that
 * the single focus ring surrounds each focused widget unclipped. check_tab_stops drives the walk
 * by pressing Tab on the current focus widget and calls check_ring_whole at every stop, so it
 * moves the real application focus and leaves it wherever the walk ended. Every check returns
 * faults instead of failing, and names the widget with widget_name.
 */
#include "focus_checks.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextEdit>

#include "components/first_control.h"
#include "theme/focus_ring.h"

namespace tarvintel_test::ui_walk {
namespace {

// Gives the geometry in the top-level window's coordinates, so that rectangles of widgets under
// different parents can be compared.
QRect in_window(const QWidget* widget) { return QRect(widget->mapTo(widget->window(), QPoint()), widget->size()); }

// True only when no part of the widget is clipped or obscured. It compares just the bounding box
// of the visible region with the whole rectangle.
bool fully_shown(const QWidget* widget) { return widget->visibleRegion().boundingRect() == widget->rect(); }

bool takes_tab_focus(const QWidget* widget) {
    return widget->isVisible() && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus) != 0;
}

// A widget that holds controls, or a scroll area around content: Tab passes it by.
bool is_container(const QWidget* widget) {
    // These classes are scroll areas or hold focusable children, such as an inner line edit, yet
    // each is one control, so they are ruled out before the checks below.
    if (qobject_cast<const QAbstractItemView*>(widget) || qobject_cast<const QPlainTextEdit*>(widget) ||
        qobject_cast<const QTextEdit*>(widget) || qobject_cast<const QComboBox*>(widget) ||
        qobject_cast<const QAbstractSpinBox*>(widget))
        return false;
    if (qobject_cast<const QAbstractScrollArea*>(widget)) return true;
    // Any other widget counts as a container when a visible, enabled child takes Tab focus. The
    // focus ring is ignored so that its presence alone cannot make a widget a container.
    const auto children = widget->findChildren<QWidget*>();
    return std::any_of(children.begin(), children.end(), [](const QWidget* child) {
        return takes_tab_focus(child) && child->objectName() != QLatin1String("focus-ring");
    });
}

// `next` lies wholly above `previous`, in the same column.
bool goes_back_up(const QRect& previous, const QRect& next) {
    // The two horizontal spans overlap, and next ends above the top of previous; QRect::bottom()
    // is top + height − 1. For example, with previous at y 100 and next at y 40 with height 20,
    // next.bottom() is 59 < 100, so the order goes back up. A widget on a higher line whose span
    // does not overlap is not flagged.
    const bool same_column = next.left() <= previous.right() && next.right() >= previous.left();
    return same_column && next.bottom() < previous.top();
}

std::vector<QWidget*> shown_rings(const QWidget* window) {
    std::vector<QWidget*> rings;
    // Rings are found by object name across the whole window, and only the shown ones count.
    for (QWidget* ring : window->findChildren<QWidget*>(QStringLiteral("focus-ring"))) {
        if (ring->isVisible()) rings.push_back(ring);
    }
    return rings;
}

// The widgets that mark their own focus and the text inputs, whose border
// shows it, wear no ring.
bool wears_ring(const QWidget* widget) {
    // inherits matches by class name, so subclasses of QLineEdit are exempt too.
    return !widget->property("paintsOwnFocus").toBool() && !qobject_cast<const QAbstractScrollArea*>(widget) &&
           !qobject_cast<const QAbstractSpinBox*>(widget) && widget->inherits("QLineEdit") == false &&
           !(qobject_cast<const QComboBox*>(widget) && static_cast<const QComboBox*>(widget)->isEditable());
}

}  // namespace

std::vector<Fault> check_focus_entered(QWidget* page) {
    QWidget* focus = QApplication::focusWidget();
    QWidget* first = tarvintel_ui::components::first_control(page);
    // A page without a first control passes, whatever holds the focus.
    if (first == nullptr) return {};
    if (focus != first) {
        return {{widget_name(page), QStringLiteral("page key"),
                 QStringLiteral("the focus is on %1, not on the page's first control %2")
                     .arg(focus != nullptr ? widget_name(focus) : QStringLiteral("nothing"), widget_name(first))}};
    }
    return {};
}

std::vector<Fault> check_ring_whole() {
    QWidget* focus = QApplication::focusWidget();
    if (focus == nullptr) return {};
    std::vector<Fault> faults;
    const std::vector<QWidget*> rings = shown_rings(focus->window());
    // This fault is reported even for a focus widget that wears no ring.
    if (rings.size() > 1) {
        faults.push_back({widget_name(focus), QStringLiteral("focus ring"),
                          QStringLiteral("%1 rings shown at once").arg(rings.size())});
    }
    // A widget that wears no ring, or that is itself partly hidden, gets no further checks, since
    // a whole ring cannot be expected around it.
    if (!wears_ring(focus) || !fully_shown(focus)) return faults;
    // focus_ring_target must name this widget; a ring shown for some other target counts as no
    // ring.
    if (tarvintel_ui::theme::focus_ring_target() != focus || rings.empty()) {
        faults.push_back({widget_name(focus), QStringLiteral("focus ring"), QStringLiteral("no ring around it")});
        return faults;
    }
    QWidget* ring = rings.front();
    // The ring must cover the focus rectangle in window coordinates and must itself be fully
    // visible. The fault gives the ring's visible box in the ring's own coordinates and names the
    // ring's parent.
    if (!in_window(ring).contains(in_window(focus)) || !fully_shown(ring)) {
        const QRect shown = ring->visibleRegion().boundingRect();
        faults.push_back({widget_name(focus), QStringLiteral("focus ring"),
                          QStringLiteral("the ring is cut to %1,%2 %3×%4 of %5×%6 by %7")
                              .arg(shown.x())
                              .arg(shown.y())
                              .arg(shown.width())
                              .arg(shown.height())
                              .arg(ring->width())
                              .arg(ring->height())
                              .arg(widget_name(ring->parentWidget()))});
    }
    return faults;
}

std::vector<Fault> check_tab_stops(QWidget* page) {
    std::vector<Fault> faults;
    QWidget* first = QApplication::focusWidget();
    // The walk starts only from a focus inside the page; otherwise there is nothing to check.
    if (first == nullptr || !page->isAncestorOf(first)) return faults;
    QWidget* previous = nullptr;
    // At most 80 stops, so a Tab chain that never comes back to its start still ends.
    for (int step = 0; step < 80; ++step) {
        QWidget* focus = QApplication::focusWidget();
        // Coming back to the first stop ends one full round, and leaving the page ends the walk as
        // well.
        if (focus == nullptr || !page->isAncestorOf(focus) || (step > 0 && focus == first)) break;
        if (focus == previous) break;  // a control that keeps Tab for itself (the command line)
        if (is_container(focus)) {
            faults.push_back(
                {widget_name(focus), QStringLiteral("tab stop"), QStringLiteral("a container takes the focus")});
        }
        if (previous != nullptr && goes_back_up(in_window(previous), in_window(focus))) {
            faults.push_back({widget_name(focus), QStringLiteral("tab order"),
                              QStringLiteral("comes after %1, which is below it").arg(widget_name(previous))});
        }
        // The ring is checked at every stop, and its faults are added in stop order among the tab
        // faults.
        const std::vector<Fault> ring = check_ring_whole();
        faults.insert(faults.end(), ring.begin(), ring.end());
        previous = focus;
        // Tab is sent to the focus widget itself, as a user's key press would be; the next
        // iteration reads where the focus landed.
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    return faults;
}

}  // namespace tarvintel_test::ui_walk
