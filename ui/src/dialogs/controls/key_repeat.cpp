/*
 * Drives one held remote key. start() sends on the job pool, after_send reports the outcome and
 * counts it, then a single-shot timer checks the shared held key and either sends again or
 * finishes, so sends never overlap.
 */
#include "dialogs/controls/key_repeat.h"

#include <QTimer>

#include "state/run_job.h"

namespace tarvintel_ui::dialogs {

using tarvintel_core::AdbOutput;
using tarvintel_core::Result;

KeyRepeat::KeyRepeat(QObject* parent, HeldKey held, uint32_t keycode, Send send, OnResult on_result,
                     std::chrono::milliseconds interval)
    : QObject(parent),
      held_(std::move(held)),
      keycode_(keycode),
      send_(std::move(send)),
      on_result_(std::move(on_result)),
      interval_(interval) {}

void KeyRepeat::start() { send_once(); }

void KeyRepeat::send_once() {
    run_job(
        this, [send = send_] { return send(); }, [this](const Result<AdbOutput>& result) { after_send(result); });
}

void KeyRepeat::after_send(const Result<AdbOutput>& result) {
    on_result_(result);
    // sent_ counts every send including the first, so the 201st outcome makes it 201 and ends the
    // repeat.
    if (++sent_ > kKeyRepeatMax) {
        finish();
        return;
    }
    QTimer::singleShot(interval_, Qt::PreciseTimer, this, [this] {
        if (held_->load() != keycode_) {
            finish();
        } else {
            send_once();
        }
    });
}

void KeyRepeat::finish() {
    emit finished();
    deleteLater();
}

}  // namespace tarvintel_ui::dialogs
