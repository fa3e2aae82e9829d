#pragma once

// Prints the wall-clock time of the first painted frame of any widget, then
// quits the event loop. Shared by the start-up benchmarks so the program and
// its reference are timed the same way.
#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>

#include <cstdio>
#include <ctime>

namespace tarvintel_bench {

// Wall-clock milliseconds since the epoch, to the microsecond. The launching
// script takes the same clock just before the launch: the start time the
// kernel keeps for a process counts in 10 ms ticks, too coarse for a window
// that opens in tens of milliseconds.
inline double epoch_milliseconds() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

class FirstFrameProbe : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && !reported_) {
            reported_ = true;
            std::printf("%.3f\n", epoch_milliseconds());
            std::fflush(stdout);
            QTimer::singleShot(0, qApp, &QApplication::quit);
        }
        return false;
    }

private:
    bool reported_ = false;
};

}  // namespace tarvintel_bench
