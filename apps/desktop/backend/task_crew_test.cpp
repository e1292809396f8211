#include "apps/desktop/backend/task_crew.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace tarvek::backend {
namespace {

// Every index runs once per run, on the same thread in every run; more indices than threads, none, and a
// crew without threads included.
TEST(TaskCrew, RunsEveryIndexOnceAndEachOnTheSameThreadEveryTime) {
    for (const std::size_t threads : {std::size_t{0}, std::size_t{1}, std::size_t{4}}) {
        TaskCrew crew(threads);
        ASSERT_EQ(crew.size(), threads);
        for (const std::size_t count : {std::size_t{0}, std::size_t{3}, std::size_t{4}, std::size_t{9}}) {
            std::vector<std::atomic<int>> runs(count);
            std::vector<std::thread::id> first(count), second(count);
            crew.run(count, [&](std::size_t i) {
                ++runs[i];
                first[i] = std::this_thread::get_id();
            });
            crew.run(count, [&](std::size_t i) {
                ++runs[i];
                second[i] = std::this_thread::get_id();
            });
            for (std::size_t i = 0; i < count; ++i) {
                EXPECT_EQ(runs[i], 2) << threads << " threads, index " << i << " of " << count;
                EXPECT_EQ(first[i], second[i]) << threads << " threads, index " << i << " of " << count;
                if (threads == 0) {
                    EXPECT_EQ(first[i], std::this_thread::get_id());
                } else {
                    EXPECT_NE(first[i], std::this_thread::get_id());
                }
            }
        }
    }
}

TEST(TaskCrew, ARunWaitsForItsSlowestTask) {
    TaskCrew crew(3);
    std::atomic<int> done = 0;
    crew.run(3, [&done](std::size_t i) {
        if (i == 2) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ++done;
    });
    EXPECT_EQ(done, 3);
}

// Shared out, every index runs once, and a thread held up by one task leaves the others to the rest: the
// first task waits until every other one is done, which static turns would never let happen.
TEST(TaskCrew, SharedTasksGoToWhoeverIsFree) {
    for (const std::size_t threads : {std::size_t{0}, std::size_t{2}, std::size_t{4}}) {
        TaskCrew crew(threads);
        constexpr std::size_t count = 12;
        std::vector<std::atomic<int>> runs(count);
        std::atomic<std::size_t> others_done = 0;
        bool waited_for_the_others = false;
        crew.share(count, [&](std::size_t i) {
            ++runs[i];
            if (i != 0) {
                ++others_done;
                return;
            }
            if (threads == 0) return;  // the caller takes them in order
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (others_done < count - 1 && std::chrono::steady_clock::now() < until) std::this_thread::yield();
            waited_for_the_others = others_done == count - 1;
        });
        for (std::size_t i = 0; i < count; ++i) EXPECT_EQ(runs[i], 1) << threads << " threads, index " << i;
        if (threads > 0) {
            EXPECT_TRUE(waited_for_the_others) << threads << " threads";
        }
        // A shared round leaves the next static one as it was.
        std::vector<std::thread::id> first(count), second(count);
        crew.run(count, [&](std::size_t i) { first[i] = std::this_thread::get_id(); });
        crew.run(count, [&](std::size_t i) { second[i] = std::this_thread::get_id(); });
        EXPECT_EQ(first, second) << threads << " threads";
    }
}

// Saves from several threads share one crew, started once, one at a time.
TEST(StandingCrew, IsStartedOnceAndLentToOneUserAtATime) {
    StandingCrew standing;
    std::atomic<int> users = 0, overlaps = 0;
    std::atomic<const TaskCrew*> seen = nullptr;
    std::atomic<int> other_crews = 0;
    std::vector<std::thread> savers;
    for (int s = 0; s < 4; ++s) {
        savers.emplace_back([&, s] {
            for (int round = 0; round < 20; ++round) {
                standing.with(3 + static_cast<std::size_t>(s), [&](TaskCrew& crew) {
                    if (++users > 1) ++overlaps;
                    const TaskCrew* expected = nullptr;
                    if (!seen.compare_exchange_strong(expected, &crew) && expected != &crew) ++other_crews;
                    crew.run(crew.size(), [](std::size_t) {});
                    --users;
                });
            }
        });
    }
    for (auto& saver : savers) saver.join();
    EXPECT_EQ(overlaps, 0);
    EXPECT_EQ(other_crews, 0);
}

}  // namespace
}  // namespace tarvek::backend
