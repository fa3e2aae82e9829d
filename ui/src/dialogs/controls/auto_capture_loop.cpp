#include "dialogs/controls/auto_capture_loop.h"

#include <utility>

namespace tarvintel_ui::dialogs {
namespace {

std::chrono::milliseconds& second_length() {
    static std::chrono::milliseconds length{1000};
    return length;
}

}  // namespace

AutoCaptureLoop::AutoCaptureLoop(QObject* parent, std::function<uint64_t()> interval_secs, std::function<void()> tick)
    : QObject(parent), interval_secs_(std::move(interval_secs)), tick_(std::move(tick)), timer_(this) {
    timer_.setObjectName(QStringLiteral("shot-auto-timer"));
    timer_.setSingleShot(true);
    // A coarse timer may fire early; a wait is never shorter than the interval.
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] {
        tick_();
        wait();
    });
}

void AutoCaptureLoop::start() { wait(); }

void AutoCaptureLoop::wait() {
    // interval_secs() is clamped to at most 3600, so this fits an int of milliseconds.
    const auto length = second_length() * static_cast<int64_t>(interval_secs_());
    timer_.start(length);
}

std::chrono::milliseconds AutoCaptureLoop::set_second_length(std::chrono::milliseconds length) {
    return std::exchange(second_length(), length);
}

}  // namespace tarvintel_ui::dialogs
