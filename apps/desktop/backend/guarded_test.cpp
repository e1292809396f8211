/*
 * Checks the rules of Guarded: when a lock becomes poisoned, which order of ranks a thread may
 * take, how readers and writers share it, and when its generation moves. Cases that end the
 * program use EXPECT_EXIT, which runs them in a child process and matches its standard error, so
 * the test process keeps its own locks and rank marks.
 */
#include "apps/desktop/backend/guarded.h"

#include <chrono>
#include <future>
#include <stdexcept>

#include <gtest/gtest.h>

namespace tarvek::backend {
namespace {

// The guard is destroyed during unwinding, where one exception is in flight against none when it
// was taken, and so it poisons the lock.
void throw_while_holding(Guarded<int>& guarded) {
    auto guard = guarded.lock();
    *guard = 7;
    throw std::runtime_error("failure while held");
}

TEST(Guarded, HolderLeavingNormallyKeepsTheLockUsable) {
    Guarded<int> guarded("value", 1, 3);
    { *guarded.lock() += 1; }
    EXPECT_FALSE(guarded.poisoned());
    EXPECT_EQ(*guarded.lock(), 4);
}

TEST(Guarded, HolderLeavingByExceptionPoisonsForGood) {
    Guarded<int> guarded("value", 1);
    EXPECT_THROW(throw_while_holding(guarded), std::runtime_error);
    EXPECT_TRUE(guarded.poisoned());
    EXPECT_FALSE(guarded.lock_unless_poisoned().has_value());
    EXPECT_FALSE(guarded.lock_unless_poisoned().has_value());
}

// The guard is taken while an exception is already in flight: the count is 1 on entry and 1 on
// release, so nothing new has escaped from its holder.
TEST(Guarded, GuardTakenDuringUnwindingDoesNotPoison) {
    Guarded<int> guarded("value", 1);
    struct TakesLockInDestructor {
        Guarded<int>& guarded;
        ~TakesLockInDestructor() { *guarded.lock() = 9; }
    };
    try {
        TakesLockInDestructor taker{guarded};
        throw std::runtime_error("unrelated");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(guarded.poisoned());
    EXPECT_EQ(*guarded.lock(), 9);
}

// Holding rank 1 sets the mask to 2, and 2 >> 2 is 0, so rank 2 may follow.
TEST(Guarded, LocksInRankOrderMayNest) {
    Guarded<int> first("first", 1);
    Guarded<int> second("second", 2);
    auto a = first.lock();
    auto b = second.lock();
    *a = 1;
    *b = 2;
    SUCCEED();
}

TEST(GuardedDeathTest, LockOnAPoisonedLockEndsTheProgram) {
    Guarded<int> guarded("vault_key", 1);
    EXPECT_THROW(throw_while_holding(guarded), std::runtime_error);
    // 101 is fatal_exit_code; the pattern checks that the message names the lock.
    EXPECT_EXIT(guarded.lock(), ::testing::ExitedWithCode(101), "vault_key");
}

// Holding rank 2 sets the mask to 4, and 4 >> 1 is not 0, so taking rank 1 is fatal even though
// that lock is free.
TEST(GuardedDeathTest, TakingALowerRankWhileHoldingAHigherEndsTheProgram) {
    Guarded<int> salt("vault_salt", 2);
    Guarded<int> key("vault_key", 1);
    EXPECT_EXIT(
        {
            auto held = salt.lock();
            auto wrong = key.lock();
        },
        ::testing::ExitedWithCode(101), "ordem das travas");
}

TEST(Guarded, RanksAreReleasedWithTheirGuard) {
    Guarded<int> salt("vault_salt", 2);
    Guarded<int> key("vault_key", 1);
    { auto held = salt.lock(); }
    { auto key_guard = key.lock(); }  // would be fatal if the salt's rank were still marked held
    SUCCEED();
}

// The second reader needs its own thread: rank marks are per thread, and taking the same rank
// twice on one thread is fatal.
TEST(Guarded, ReadersShareTheLockAndAWriterWaitsForThem) {
    Guarded<int> guarded("value", 1, 5);
    auto reader = guarded.read();
    // Another thread reads while this one still holds its reader.
    auto other_reader = std::async(std::launch::async, [&] { return *guarded.read(); });
    ASSERT_EQ(other_reader.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(other_reader.get(), 5);

    auto writer = std::async(std::launch::async, [&] { *guarded.lock() = 6; });
    // Still waiting after 50 ms means that the reader keeps the writer out.
    EXPECT_EQ(writer.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    EXPECT_EQ(*reader, 5);
    { auto released = std::move(reader); }
    // Moving the reader into the inner scope released the lock and cleared this thread's rank
    // mark, so the writer can finish and the read below passes the order check.
    writer.get();
    EXPECT_EQ(*guarded.read(), 6);
}

// The generation counts 0, 1, 2 here; taking the write lock is enough, even if the value stays the
// same.
TEST(Guarded, EachWriterMovesTheGenerationOnAndReadersDoNot) {
    Guarded<int> guarded("value", 1);
    const auto first = guarded.read().generation();
    EXPECT_EQ(guarded.read().generation(), first);
    { auto writer = guarded.lock(); }
    const auto second = guarded.read().generation();
    EXPECT_NE(second, first);
    { auto writer = guarded.lock(); }
    EXPECT_NE(guarded.read().generation(), second);
}

TEST(Guarded, APoisonedLockRefusesReaders) {
    Guarded<int> guarded("value", 1);
    EXPECT_THROW(throw_while_holding(guarded), std::runtime_error);
    EXPECT_FALSE(guarded.read_unless_poisoned().has_value());
}

// A reader sees the value as const and cannot leave it half changed, so its guard ignores
// exceptions.
TEST(Guarded, AReaderLeavingByExceptionDoesNotPoison) {
    Guarded<int> guarded("value", 1, 2);
    try {
        auto reader = guarded.read();
        throw std::runtime_error("failure while reading");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(guarded.poisoned());
    EXPECT_EQ(*guarded.lock(), 2);
}

// Shared locks set the same rank marks as exclusive ones, so readers must keep the order too.
TEST(GuardedDeathTest, ReadingALowerRankWhileHoldingAHigherEndsTheProgram) {
    Guarded<int> salt("vault_salt", 2);
    Guarded<int> key("vault_key", 1);
    EXPECT_EXIT(
        {
            auto held = salt.read();
            auto wrong = key.read();
        },
        ::testing::ExitedWithCode(101), "ordem das travas");
}

}  // namespace
}  // namespace tarvek::backend
