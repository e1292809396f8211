/*
 * Pins the two promises of BackgroundDrop: drop() returns while the destructor still runs on
 * another thread, and wait() or the end of the object's life returns only after that destructor is
 * done. A promise holds the destructor up, so the order of events is forced and not left to
 * timing.
 */
#include "apps/desktop/backend/background_drop.h"

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace tarvek::backend {
namespace {

using namespace std::chrono_literals;

// Records the thread it is destroyed on; its destruction waits until `release` is set.
struct Leftover {
    std::shared_future<void> release;
    std::promise<std::thread::id>* destroyed_on;
    ~Leftover() {
        release.wait();
        destroyed_on->set_value(std::this_thread::get_id());
    }
};

TEST(BackgroundDrop, DestroysOnAnotherThreadWithoutWaitingAndWaitWaitsForIt) {
    std::promise<void> release;
    std::promise<std::thread::id> destroyed;
    auto destroyed_on = destroyed.get_future();
    BackgroundDrop drop;
    // A drop() that destroyed in place would hang here, because release is set only further down.
    drop.drop(std::make_unique<Leftover>(release.get_future().share(), &destroyed));
    // drop() came back though the destructor is still held up.
    EXPECT_EQ(destroyed_on.wait_for(50ms), std::future_status::timeout);

    std::atomic<bool> waited{false};
    std::thread waiter([&] {
        drop.wait();
        waited = true;
    });
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(waited) << "wait() returned before the leftovers were destroyed";
    release.set_value();
    waiter.join();
    EXPECT_TRUE(waited);
    // No waiting is needed: the destructor set its promise before wait() could return.
    ASSERT_EQ(destroyed_on.wait_for(0s), std::future_status::ready);
    EXPECT_NE(destroyed_on.get(), std::this_thread::get_id());
}

TEST(BackgroundDrop, EveryLeftoverIsDestroyedByTheEnd) {
    auto count = std::make_shared<std::atomic<int>>(0);
    struct Counted {
        std::shared_ptr<std::atomic<int>> count;
        ~Counted() { ++*count; }
    };
    {
        BackgroundDrop drop;
        for (int i = 0; i < 20; ++i) drop.drop(std::make_unique<Counted>(count));
        // A null pointer is accepted too; resetting it runs no destructor, so the count stays at
        // 20.
        drop.drop(std::unique_ptr<Counted>());
    }
    // Leaving the scope ran ~BackgroundDrop, which joins the last thread; reading the count sooner
    // could miss a leftover.
    EXPECT_EQ(*count, 20);
}

}  // namespace
}  // namespace tarvek::backend
