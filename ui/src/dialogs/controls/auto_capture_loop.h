#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <functional>

namespace tarvintel_ui::dialogs {

// Automatic screenshots: waits `interval_secs()` seconds, runs `tick`, and
// again, until destroyed (which also ends a wait at once). The interval is
// read before every wait, so a change applies from the next wait on and
// never shortens the running one. The first tick comes one full interval
// after start().
class AutoCaptureLoop : public QObject {
    Q_OBJECT
public:
    AutoCaptureLoop(QObject* parent, std::function<uint64_t()> interval_secs, std::function<void()> tick);

    void start();
    // The length of the wait under way.
    std::chrono::milliseconds current_wait() const { return std::chrono::milliseconds(timer_.interval()); }

    // How long one second of the interval lasts (tests shorten it); returns
    // the previous length.
    static std::chrono::milliseconds set_second_length(std::chrono::milliseconds length);

private:
    void wait();

    std::function<uint64_t()> interval_secs_;
    std::function<void()> tick_;
    QTimer timer_;
};

}  // namespace tarvintel_ui::dialogs
