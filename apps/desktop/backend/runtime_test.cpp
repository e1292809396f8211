/*
 * Checks that finish() drains nested work, that exceptions leave the threads usable, and that
 * stop() returns despite a pending timer.
 */
#include "apps/desktop/backend/runtime.h"

#include <atomic>
#include <memory>
#include <stdexcept>

#include <boost/asio/steady_timer.hpp>
#include <gtest/gtest.h>

namespace tarvek::backend {
namespace {

TEST(Runtime, FinishWaitsForTasksJobsAndWhatTheySpawn) {
    std::atomic<int> done = 0;
    Runtime runtime(2, 2);
    for (int i = 0; i < 20; ++i) {
        runtime.spawn([&] {
            runtime.spawn_blocking([&] {
                runtime.spawn([&] { ++done; });
                ++done;
            });
            ++done;
        });
    }
    runtime.finish();
    // Twenty tasks each spawn one job, which spawns one more task: 20 × 3 = 60.
    EXPECT_EQ(done.load(), 60);
}

TEST(Runtime, ATaskThatThrowsLeavesTheRuntimeRunning) {
    std::atomic<int> done = 0;
    // With one thread of each kind, the later increments need the very threads that met the
    // exceptions.
    Runtime runtime(1, 1);
    runtime.spawn([] { throw std::runtime_error("task failure"); });
    runtime.spawn_blocking([] { throw std::runtime_error("job failure"); });
    runtime.spawn([&] { ++done; });
    runtime.spawn_blocking([&] { ++done; });
    runtime.finish();
    EXPECT_EQ(done.load(), 2);
}

TEST(Runtime, StopAbandonsAListenerThatNeverEnds) {
    Runtime runtime(1, 1);
    // Declared after the runtime, so the timer is destroyed before the io_context it refers to.
    std::unique_ptr<boost::asio::steady_timer> never;
    runtime.spawn([&] {
        never = std::make_unique<boost::asio::steady_timer>(runtime.io_context(), std::chrono::hours(24));
        never->async_wait([](const boost::system::error_code&) {});
    });
    runtime.stop();
    SUCCEED();
}

}  // namespace
}  // namespace tarvek::backend
