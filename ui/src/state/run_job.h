#pragma once

#include <QObject>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "base/core_error.h"
#include "store/latest_writer.h"

namespace tarvintel_ui {

// The pool every background job runs on. It has enough threads (16) that a
// long install or transfer never holds up a one-second sample.
QThreadPool& job_pool();

namespace detail {

// Inside a catch block: logs the exception that ended a job, as an ERROR
// line, and returns the text of the logged line.
std::string report_job_exception();

template <class Result>
inline constexpr bool kCarriesCoreError = std::is_constructible_v<Result, tarvintel_core::CoreError>;

// Lives on the UI thread; the job emits `finished` once, and the relay is
// deleted later, when the job's function is gone. The connection to the caller's context object carries the result
// back, and Qt drops it (and any result already queued) when that context is
// destroyed.
class JobRelay : public QObject {
    Q_OBJECT
signals:
    void finished();
};

template <class Result, class Done>
struct JobState {
    explicit JobState(Done done) : on_done(std::move(done)) {}
    std::optional<Result> result;
    Done on_done;
};

template <class Done>
struct JobState<void, Done> {
    explicit JobState(Done done) : on_done(std::move(done)) {}
    Done on_done;
};

// Runs the job through `start` (which runs the function it gets on some
// thread, or drops it unrun) and brings its result to `context`, as
// run_job describes. The relay goes once the function has run or been dropped.
template <class Start, class Job, class Done>
void start_job(Start start, QObject* context, Job job, Done on_done) {
    Q_ASSERT(context != nullptr);
    using Result = std::invoke_result_t<Job&>;
    auto state = std::make_shared<JobState<Result, Done>>(std::move(on_done));
    auto* relay = new JobRelay;
    QObject::connect(
        relay, &JobRelay::finished, context,
        [state] {
            if constexpr (std::is_void_v<Result>) {
                state->on_done();
            } else {
                state->on_done(std::move(*state->result));
            }
        },
        Qt::SingleShotConnection);
    std::shared_ptr<JobRelay> held(relay, [](JobRelay* r) { r->deleteLater(); });
    start(std::function<void()>([held, state, job = std::move(job)]() mutable {
        try {
            if constexpr (std::is_void_v<Result>) {
                job();
            } else {
                state->result.emplace(job());
            }
        } catch (...) {
            const std::string text = report_job_exception();
            if constexpr (kCarriesCoreError<Result>) {
                state->result.emplace(tarvintel_core::CoreError::io(text));
            } else if constexpr (!std::is_void_v<Result>) {
                return;
            }
        }
        emit held->finished();
    }));
}

}  // namespace detail

// Runs `job` on the job pool and then `on_done(result)` (or `on_done()` for a
// job without a result) on the thread of `context`, the UI thread. When
// `context` is destroyed before that, `on_done` is never called. The job
// receives nothing of the UI: give it copies of what it needs.
//
// An exception thrown by the job never ends the program: it is logged, and
// becomes the job's error when its result can carry a CoreError (an Io error
// holding the logged text); a job without a result has simply ended. Only a
// job whose result has no room for an error then calls nothing.
//
//   busy_ = true;
//   run_job(this, [adb = state_.adb_path, serial] { return list_packages(adb, serial); },
//           [this](Result<std::vector<InstalledPackage>> result) { busy_ = false; show(result); });
template <class Job, class Done>
void run_job(QObject* context, Job job, Done on_done) {
    detail::start_job([](std::function<void()> run) { job_pool().start(std::move(run)); }, context, std::move(job),
                      std::move(on_done));
}

// As run_job, but the job runs on `writer`'s thread, after the writes already
// running there: the way every store file is written off the UI thread. A
// job submitted while this one still waits replaces it; this one's on_done
// is then never called.
template <class Job, class Done>
void run_on_writer(tarvintel_core::LatestWriter& writer, QObject* context, Job job, Done on_done) {
    detail::start_job([&writer](std::function<void()> run) { writer.submit(std::move(run)); }, context, std::move(job),
                      std::move(on_done));
}

}  // namespace tarvintel_ui
