/*
 * Measurement helpers for the UI-thread benchmarks, with no state kept between calls. The median
 * copies and sorts its input. The load figures fall back to zeros when the file can't be read.
 * settle() is the only helper that drives Qt: it keeps running the event loop until the job pool
 * is idle and the queue is empty.
 */
#include "bench_report.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

#include <time.h>

#include <algorithm>
#include <cstdio>

#include "state/run_job.h"

namespace bench {

// Sorting a copy leaves the caller's vector untouched. values must not be empty, since index size
// / 2 is read; for 4 values that is index 2, the upper middle.
double median_of(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::string load_average() {
    double one = 0, five = 0, fifteen = 0;
    if (FILE* file = std::fopen("/proc/loadavg", "r")) {
        // A missing file or a short read both give "0.00 0.00 0.00", so zeros mean the load is
        // unknown.
        if (std::fscanf(file, "%lf %lf %lf", &one, &five, &fifteen) != 3) one = five = fifteen = 0;
        std::fclose(file);
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.2f %.2f %.2f", one, five, fifteen);
    return text;
}

const char* verdict(bool met) { return met ? "meets target" : "below target"; }

double thread_cpu_ms() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

void settle() {
    QTimer wake;  // a job that posts nothing still ends the wait
    wake.start(50);
    // Each wake-up rechecks the pool, so the loop ends on the first wake after the last job
    // finishes.
    while (tarvintel_ui::job_pool().activeThreadCount() > 0) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    QCoreApplication::sendPostedEvents();
    // Deferred deletions are sent only when their type is asked for, so they get a call of their
    // own after the other posted events.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

}  // namespace bench
