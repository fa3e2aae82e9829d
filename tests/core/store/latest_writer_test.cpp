/*
 * Tests LatestWriter, which runs submitted writes on its own thread in submission order and
 * replaces writes still waiting with the newest one. WrittenStates records which writes ran; its
 * mutex guards the vector because the writes run off the test thread.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <mutex>
#include <vector>

#include "store/latest_writer.h"

using tarvintel_core::LatestWriter;

namespace {

// Records which states were written, in the order they were written.
struct WrittenStates {
    std::mutex mutex;
    std::vector<int> states;

    // Each returned write appends its state under the lock, so the vector shows the order the
    // writer ran them in.
    LatestWriter::Write write_of(int state) {
        return [this, state] {
            std::lock_guard lock(mutex);
            states.push_back(state);
        };
    }
};

}  // namespace

TEST(LatestWriterTest, WritesInOrderAndTheLastStateLast) {
    WrittenStates written;
    LatestWriter writer;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<void> started;
    // The first write signals that it has started and then blocks until release, so every later
    // submit has to wait behind it.
    writer.submit([&, released] {
        started.set_value();
        released.wait();
    });
    started.get_future().wait();  // the first write now holds the thread
    for (int state = 1; state <= 50; ++state) writer.submit(written.write_of(state));
    release.set_value();
    writer.wait_idle();
    // The states that waited behind the slow write collapse into the newest.
    EXPECT_EQ(written.states, (std::vector<int>{50}));

    // Without a blocking write, how many states collapse depends on timing, so only order and the
    // last value are checked.
    for (int state = 51; state <= 200; ++state) writer.submit(written.write_of(state));
    writer.wait_idle();
    ASSERT_FALSE(written.states.empty());
    EXPECT_EQ(written.states.back(), 200);
    EXPECT_TRUE(std::is_sorted(written.states.begin(), written.states.end()));
}

TEST(LatestWriterTest, TheWaitingWriteLandsBeforeTheWriterEnds) {
    WrittenStates written;
    {
        LatestWriter writer;
        // Leaving the scope destroys the writer, which must still run the waiting write of 2
        // before the destructor returns.
        writer.submit(written.write_of(1));
        writer.submit(written.write_of(2));
    }
    ASSERT_FALSE(written.states.empty());
    EXPECT_EQ(written.states.back(), 2);
}
