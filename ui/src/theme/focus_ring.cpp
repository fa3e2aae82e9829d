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
#include <QTextEdit>

#include "theme/theme.h"

namespace tarvintel_ui::theme {
namespace {

constexpr int kGap = 1;    // background left between the widget and the ring
constexpr int kWidth = 2;  // the ring's stroke
constexpr int kOutset = kGap + kWidth;

bool is_text_input(const QWidget* widget) {
    if (qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget) ||
        qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QTextEdit*>(widget)) {
        return true;
    }
    const auto* combo = qobject_cast<const QComboBox*>(widget);
    return combo != nullptr && combo->isEditable();
}

bool draws_ring_around(const QWidget* widget) {
    return widget != nullptr && widget->parentWidget() != nullptr && !widget->isWindow() && !is_text_input(widget) &&
           !widget->property("paintsOwnFocus").toBool();
}

// The ring itself: a sibling stacked above the focused widget, as large as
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
            if (watched == target_) place();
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
        place();
    }

    void place() {
        if (!target_ || !target_->isVisible()) {
            if (frame_) frame_->hide();
            return;
        }
        QWidget* parent = target_->parentWidget();
        if (!frame_ || frame_->parentWidget() != parent) {
            delete frame_;
            frame_ = new RingFrame(parent);
        }
        frame_->setGeometry(target_->geometry().adjusted(-kOutset, -kOutset, kOutset, kOutset));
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
