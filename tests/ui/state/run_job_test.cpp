/*
 * Tests run_job, which runs a job on job_pool() and hands its result to a done callback on the UI
 * thread, tied to a context QObject. The tests check which thread each side runs on and the form
 * with no result. They check that done is never called when the context dies while the job runs or
 * while its result is queued. They also check that at least eight jobs run at once, and that a
 * throwing job becomes a Result error plus an ERROR log line. Gate holds jobs until the test opens
 * it. drain_events flushes the pool and the event queue, so a late delivery would be seen.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>
#include <QTest>
#include <QThread>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <stdexcept>

#include "base/result.h"
#include "state/run_job.h"
#include "store/app_log.h"
#include "test_env.h"

using tarvintel_ui::job_pool;
using tarvintel_ui::run_job;

namespace {

// A gate the test opens for jobs that wait on it.
class Gate {
public:
    // The flag is set under the lock before notifying, so a waiter checking open_ cannot miss the
    // wake-up.
    void open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        cv_.notify_all();
    }
    // Returns false once ten seconds pass without open(), so a forgotten open() cannot hold a pool
    // thread for longer than that.
    bool wait() {
        std::unique_lock lock(mutex_);
        return cv_.wait_for(lock, std::chrono::seconds(10), [&] { return open_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool open_ = false;
};

// Waits for every pool job to end, then delivers deferred deletes and other posted events. Any
// queued result for a dead receiver would therefore reach its callback now, before the test checks
// it.
void drain_events() {
    ASSERT_TRUE(job_pool().waitForDone(10000));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

}  // namespace

TEST(RunJob, ResultArrivesOnTheUiThread) {
    QObject context;
    QThread* job_thread = nullptr;
    QThread* done_thread = nullptr;
    int value = 0;
    run_job(
        &context,
        [&job_thread] {
            job_thread = QThread::currentThread();
            return 42;
        },
        [&](int result) {
            done_thread = QThread::currentThread();
            value = result;
        });
    // qWaitFor spins the event loop, and value stays 0 until done has run.
    ASSERT_TRUE(QTest::qWaitFor([&] { return value != 0; }, 10000));
    EXPECT_EQ(value, 42);
    EXPECT_EQ(done_thread, QCoreApplication::instance()->thread());
    // The job ran on a pool thread, not on the UI thread where done ran.
    EXPECT_NE(job_thread, done_thread);
}

TEST(RunJob, JobWithoutResultCallsDoneWithoutArguments) {
    QObject context;
    bool done = false;
    run_job(
        &context, [] {}, [&] { done = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 10000));
}

TEST(RunJob, ReceiverDestroyedWhileTheJobRunsIsNeverCalled) {
    auto* context = new QObject;
    Gate gate;
    bool called = false;
    // The job blocks on the gate, so the context is deleted while the job is still running, and
    // the gate opens only after that.
    run_job(
        context, [&gate] { return gate.wait(); }, [&](bool) { called = true; });
    delete context;
    gate.open();
    drain_events();
    EXPECT_FALSE(called);
}

TEST(RunJob, ResultQueuedBeforeTheReceiverDiesIsDropped) {
    auto* context = new QObject;
    bool called = false;
    run_job(
        context, [] { return std::string(1000, 'x'); }, [&](std::string) { called = true; });
    ASSERT_TRUE(job_pool().waitForDone(10000));  // the result now waits in the event queue
    // The result is already posted, so deleting the context now leaves it queued with no receiver.
    delete context;
    drain_events();
    EXPECT_FALSE(called);
}

TEST(RunJob, AtLeastEightJobsRunAtOnce) {
    constexpr int kJobs = 8;
    QObject context;
    std::atomic<int> running{0};
    int all_met = 0;
    int finished = 0;
    // Each job counts itself in and spins until all eight have arrived or ten seconds pass. It
    // reports true only if all eight were running together, so a pool with fewer threads would
    // time out and report false.
    for (int i = 0; i < kJobs; ++i) {
        run_job(
            &context,
            [&running] {
                running.fetch_add(1);
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                while (running.load() < kJobs && std::chrono::steady_clock::now() < deadline) {
                    QThread::msleep(1);
                }
                return running.load() >= kJobs;
            },
            [&](bool met) {
                all_met += met ? 1 : 0;
                ++finished;
            });
    }
    // 20 seconds leaves room for each job's 10-second deadline.
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished == kJobs; }, 20000));
    EXPECT_EQ(all_met, kJobs);
}

// A job that throws ends as the job's error (or, without a result, as ended)
// and leaves an ERROR line in the log; the program goes on.
TEST(RunJob, ExceptionInAJobBecomesItsErrorAndIsLogged) {
    tarvintel_test::PrivateHome home;
    QObject context;
    std::optional<tarvintel_core::Result<int>> result;
    bool void_done = false;
    // The out_of_range message follows the fixed prefix in the error. The thrown int has no
    // message, so it is logged with the unknown-exception text, and the void form just calls done.
    run_job(
        &context, []() -> tarvintel_core::Result<int> { throw std::out_of_range("number overflow"); },
        [&](tarvintel_core::Result<int> r) { result = std::move(r); });
    run_job(
        &context, [] { throw 42; }, [&] { void_done = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value() && void_done; }, 10000));

    ASSERT_FALSE(result->ok());
    EXPECT_EQ(result->error().fmt(), "后台任务出错：number overflow");
    // The log is written under the private home, so only this test's lines are read.
    const std::string log = tarvintel_test::read_file(tarvintel_core::today_log_path());
    EXPECT_NE(log.find("[ERROR] 后台任务出错：number overflow"), std::string::npos) << log;
    EXPECT_NE(log.find("[ERROR] 后台任务出错：未知异常"), std::string::npos) << log;
}
