#include "apps/desktop/backend/task_crew.h"

#include <gtest/gtest.h>

#include <atomic>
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
