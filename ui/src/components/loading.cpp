/*
 * Draws the busy spinner and the loading placeholder. Spinner paints a 270-degree arc whose start
 * angle moves 30 degrees on each 50 ms tick; the timer runs only between show and hide. Loading
 * puts a Spinner above a label between two equal stretches, which centres them vertically.
 */
#include "components/loading.h"

#include <QLabel>
#include <QPainter>
#include <QTimerEvent>
#include <QVBoxLayout>

#include "theme/theme.h"

namespace tarvintel_ui::components {

Spinner::Spinner(QWidget* parent) : QWidget(parent) {
    setFixedSize(sizeHint());
    setObjectName(QStringLiteral("spinner"));
}

void Spinner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(theme::to_qcolor(theme::current_palette().accent));
    pen.setWidthF(2.5);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    const QRectF arc = QRectF(rect()).adjusted(3, 3, -3, -3);
    // Qt measures arc angles in sixteenths of a degree. Negating angle_ turns the arc clockwise as
    // angle_ grows.
    painter.drawArc(arc, -angle_ * 16, 270 * 16);
}

void Spinner::showEvent(QShowEvent*) {
    // The zero check keeps a second show from starting a second timer.
    if (timer_id_ == 0) timer_id_ = startTimer(50);
}

void Spinner::hideEvent(QHideEvent*) {
    if (timer_id_ != 0) killTimer(timer_id_);
    timer_id_ = 0;
}

void Spinner::timerEvent(QTimerEvent* event) {
    // Timer events with any other id are ignored.
    if (event->timerId() != timer_id_) return;
    // Twelve 30-degree steps make a full turn, so one turn takes 600 ms.
    angle_ = (angle_ + 30) % 360;
    update();
}

Loading::Loading(const QString& label, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("loading"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(8);
    layout->addStretch(1);
    layout->addWidget(new Spinner(this), 0, Qt::AlignHCenter);
    auto* text = new QLabel(label, this);
    text->setTextFormat(Qt::PlainText);
    theme::set_text_size(text, 12);
    theme::set_text_role(text, theme::TextRole::Muted);
    layout->addWidget(text, 0, Qt::AlignHCenter);
    layout->addStretch(1);
}

}  // namespace tarvintel_ui::components
