#pragma once

#include <QObject>
#include <QThreadPool>

#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace tarvintel_ui {

// The pool every background job runs on. It has enough threads (16) that a
// long install or transfer never holds up a one-second sample.
QThreadPool& job_pool();

namespace detail {

// Lives on the UI thread; the worker emits `finished` once and deletes it
// later. The connection to the caller's context object carries the result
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

}  // namespace detail

// Runs `job` on the job pool and then `on_done(result)` (or `on_done()` for a
// job without a result) on the thread of `context`, the UI thread. When
// `context` is destroyed before that, `on_done` is never called. The job
// receives nothing of the UI: give it copies of what it needs.
//
//   busy_ = true;
//   run_job(this, [adb = state_.adb_path, serial] { return list_packages(adb, serial); },
//           [this](Result<std::vector<InstalledPackage>> result) { busy_ = false; show(result); });
template <class Job, class Done>
void run_job(QObject* context, Job job, Done on_done) {
    Q_ASSERT(context != nullptr);
    using Result = std::invoke_result_t<Job&>;
    auto state = std::make_shared<detail::JobState<Result, Done>>(std::move(on_done));
    auto* relay = new detail::JobRelay;
    QObject::connect(relay, &detail::JobRelay::finished, context, [state] {
        if constexpr (std::is_void_v<Result>) {
            state->on_done();
        } else {
            state->on_done(std::move(*state->result));
        }
    }, Qt::SingleShotConnection);
    job_pool().start([relay, state, job = std::move(job)]() mutable {
        if constexpr (std::is_void_v<Result>) {
            job();
        } else {
            state->result.emplace(job());
        }
        emit relay->finished();
        relay->deleteLater();
    });
}

}  // namespace tarvintel_ui
