/*
 * Turns a QLineEdit's user edits into one pending flag. Each textEdited restarts a single-shot
 * timer, and the timeout, a focus loss or an explicit settle runs the callback once.
 */
#include "pages/settings/settled_input.h"

#include <QEvent>
#include <QLineEdit>
#include <QTimer>

namespace tarvintel_ui::pages::settings {

SettledInput::SettledInput(QLineEdit* input, int settle_ms, std::function<void()> settled)
    : QObject(input), input_(input), timer_(new QTimer(this)), settled_(std::move(settled)) {
    timer_->setSingleShot(true);
    timer_->setInterval(settle_ms);
    // textEdited fires for the user's edits only: a text set from code
    // leaves nothing pending.
    connect(input_, &QLineEdit::textEdited, this, [this] {
        pending_ = true;
        timer_->start();
    });
    connect(timer_, &QTimer::timeout, this, [this] { settle(); });
    input_->installEventFilter(this);
}

void SettledInput::settle() {
    if (take_pending()) settled_();
}

bool SettledInput::take_pending() {
    // Stopping the timer keeps an edit that was taken from settling a second time.
    timer_->stop();
    const bool was_pending = pending_;
    pending_ = false;
    return was_pending;
}

bool SettledInput::eventFilter(QObject* watched, QEvent* event) {
    // The event is passed on, not consumed, so the input still handles its own focus loss.
    if (watched == input_ && event->type() == QEvent::FocusOut) {
        settle();
        emit left();
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace tarvintel_ui::pages::settings
