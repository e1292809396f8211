#include "apps/desktop/backend/task_crew.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <new>
#include <thread>
#include <vector>

namespace tarvek::backend {
namespace {

// Every index runs once per call, on the crew's threads (on the caller's without any); more indices than
// threads, none, and a crew without threads included.
TEST(TaskCrew, RunsEveryIndexOnceOnItsThreads) {
    for (const std::size_t threads : {std::size_t{0}, std::size_t{1}, std::size_t{4}}) {
        TaskCrew crew(threads);
        ASSERT_EQ(crew.size(), threads);
        for (const std::size_t count : {std::size_t{0}, std::size_t{3}, std::size_t{4}, std::size_t{9}}) {
            std::vector<std::atomic<int>> runs(count);
            std::vector<std::thread::id> ran_on(count);
            for (int call = 0; call < 2; ++call) {
                crew.share(count, [&](std::size_t i) {
                    ++runs[i];
                    ran_on[i] = std::this_thread::get_id();
                });
            }
            for (std::size_t i = 0; i < count; ++i) {
                EXPECT_EQ(runs[i], 2) << threads << " threads, index " << i << " of " << count;
                EXPECT_EQ(ran_on[i] == std::this_thread::get_id(), threads == 0) << threads << " threads, index " << i;
            }
        }
    }
}

TEST(TaskCrew, ACallWaitsForItsSlowestTask) {
    TaskCrew crew(3);
    std::atomic<int> done = 0;
    crew.share(3, [&done](std::size_t i) {
        if (i == 2) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ++done;
    });
    EXPECT_EQ(done, 3);
}

// A thread held up by one task leaves the others to the rest: the first task waits until every other one
// is done, which fixed turns would never let happen.
TEST(TaskCrew, TasksGoToWhoeverIsFree) {
    for (const std::size_t threads : {std::size_t{2}, std::size_t{4}}) {
        TaskCrew crew(threads);
        constexpr std::size_t count = 12;
        std::atomic<std::size_t> others_done = 0;
        bool waited_for_the_others = false;
        crew.share(count, [&](std::size_t i) {
            if (i != 0) {
                ++others_done;
                return;
            }
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (others_done < count - 1 && std::chrono::steady_clock::now() < until) std::this_thread::yield();
            waited_for_the_others = others_done == count - 1;
        });
        EXPECT_TRUE(waited_for_the_others) << threads << " threads";
    }
}

// Memory exhausted in a task reaches the caller once every other task is done, and the crew still works.
TEST(TaskCrew, ATaskOutOfMemoryThrowsOnTheCaller) {
    for (const std::size_t threads : {std::size_t{0}, std::size_t{4}}) {
        TaskCrew crew(threads);
        constexpr std::size_t count = 16;
        std::vector<std::atomic<int>> runs(count);
        EXPECT_THROW(crew.share(count,
                                [&runs](std::size_t i) {
                                    if (i == 5) throw std::bad_alloc();
                                    ++runs[i];
                                }),
                     std::bad_alloc);
        if (threads > 0) {
            for (std::size_t i = 0; i < count; ++i) EXPECT_EQ(runs[i], i == 5 ? 0 : 1) << "index " << i;
        }
        std::atomic<int> after = 0;
        crew.share(count, [&after](std::size_t) { ++after; });
        EXPECT_EQ(after, 16) << threads << " threads";
    }
}

}  // namespace
}  // namespace tarvek::backend
