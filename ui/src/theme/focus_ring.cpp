#include "theme/focus_ring.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QTextEdit>

#include "theme/theme.h"

namespace tarvintel_ui::theme {
namespace {

constexpr int kGap = 1;    // background left between the widget and the ring
constexpr int kWidth = 2;  // the ring's stroke
constexpr int kOutset = kFocusRingOutset;
static_assert(kGap + kWidth == kOutset);

bool is_text_input(const QWidget* widget) {
    if (qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget) ||
        qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QTextEdit*>(widget)) {
        return true;
    }
    const auto* combo = qobject_cast<const QComboBox*>(widget);
    return combo != nullptr && combo->isEditable();
}

// A container given the focus by code (a page, a scroll area) is no control
// and gets no ring.
bool draws_ring_around(const QWidget* widget) {
    return widget != nullptr && widget->parentWidget() != nullptr && !widget->isWindow() &&
           widget->focusPolicy() != Qt::NoFocus && !is_text_input(widget) &&
           !widget->property("paintsOwnFocus").toBool();
}

bool is_viewport(const QWidget* widget) {
    const auto* area = qobject_cast<const QAbstractScrollArea*>(widget->parentWidget());
    return area != nullptr && area->viewport() == widget;
}

// The widget the ring is drawn in: the lowest ancestor of the target in
// which no container up to the cap cuts the ring, so that a control at its
// container's edge keeps all of it. The cap is the nearest scroll area's
// viewport or the window: they cut the target itself. `ring` is the ring's
// rectangle in the target's parent, and becomes the one in the host.
QWidget* ring_host(const QWidget* target, QRect& ring) {
    QWidget* host = target->parentWidget();
    QRect in_host = ring;
    QRect here = ring;
    for (QWidget* container = host;; container = container->parentWidget()) {
        const bool cap = container->isWindow() || is_viewport(container);
        if (!container->rect().contains(here)) {
            host = cap ? container : container->parentWidget();
            in_host = cap ? here : here.translated(container->pos());
        }
        if (cap) break;
        here.translate(container->pos());
    }
    ring = in_host;
    return host;
}

// The ring itself: stacked above the focused widget in its host, as large as
// the widget plus the outset, painting only its outline.
class RingFrame : public QWidget {
public:
    explicit RingFrame(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        setObjectName(QStringLiteral("focus-ring"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPen pen(colour(&Palette::ring), kWidth);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        const qreal half = kWidth / 2.0;
        const qreal radius = current_palette().radius + kOutset - half;
        painter.drawRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), radius, radius);
    }
};

// Scrolls the scroll area around `target` so that it shows whole with its
// ring: Qt's own scrolling stops once the control itself is in view.
void reveal(QWidget* target) {
    for (QWidget* w = target->parentWidget(); w != nullptr && !w->isWindow(); w = w->parentWidget()) {
        auto* area = qobject_cast<QScrollArea*>(w);
        if (area == nullptr || area->widget() == nullptr || !area->widget()->isAncestorOf(target)) continue;
        const QPoint centre = target->mapTo(area->widget(), target->rect().center());
        constexpr int kRoom = 2 * kOutset;
        area->ensureVisible(centre.x(), centre.y(), target->width() / 2 + kRoom, target->height() / 2 + kRoom);
        return;
    }
}

class FocusRing : public QObject {
public:
    FocusRing() {
        qApp->installEventFilter(this);
        // A widget repaints itself when it gains or loses the focus.
        connect(qApp, &QApplication::focusChanged, this, [this] { follow(); });
    }

    bool keyboard() const { return keyboard_; }
    QWidget* target() const { return frame_ && frame_->isVisible() ? target_.data() : nullptr; }

    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress: set_keyboard(true); break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: set_keyboard(false); break;
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ParentChange:
            // The target, or a container that carries it, moved.
            if (target_ && watched->isWidgetType() &&
                (watched == target_ || static_cast<QWidget*>(watched)->isAncestorOf(target_)))
                place();
            break;
        default: break;
        }
        return false;
    }

private:
    void set_keyboard(bool on) {
        if (keyboard_ == on) return;
        keyboard_ = on;
        repaint_focus_marks(QApplication::focusWidget());
        follow();
    }

    // A widget that paints its own focus mark shows or drops it now.
    static void repaint_focus_marks(QWidget* widget) {
        if (widget == nullptr) return;
        widget->update();
        if (auto* area = qobject_cast<QAbstractScrollArea*>(widget)) area->viewport()->update();
    }

    void follow() {
        QWidget* focus = QApplication::focusWidget();
        target_ = keyboard_ && draws_ring_around(focus) ? focus : nullptr;
        if (target_) reveal(target_);
        place();
    }

    void place() {
        if (!target_ || !target_->isVisible()) {
            // Gone rather than hidden: a container that shows all its
            // children again must not bring back a ring.
            if (frame_) {
                frame_->hide();
                frame_->deleteLater();
                frame_ = nullptr;
            }
            return;
        }
        QRect ring = target_->geometry().adjusted(-kOutset, -kOutset, kOutset, kOutset);
        QWidget* host = ring_host(target_, ring);
        if (!frame_) frame_ = new RingFrame(host);
        if (frame_->parentWidget() != host) frame_->setParent(host);
        frame_->setGeometry(ring);
        frame_->raise();
        frame_->show();
    }

    bool keyboard_ = false;
    QPointer<QWidget> target_;
    QPointer<RingFrame> frame_;
};

FocusRing* ring = nullptr;

}  // namespace

void install_focus_ring() {
    if (ring == nullptr) ring = new FocusRing;
}

bool keyboard_focus_shown(const QWidget* widget) {
    return ring != nullptr && ring->keyboard() && widget != nullptr && widget->hasFocus();
}

QWidget* focus_ring_target() { return ring != nullptr ? ring->target() : nullptr; }

}  // namespace tarvintel_ui::theme
