#include "apps/desktop/backend/guarded.h"

#include <stdexcept>

#include <gtest/gtest.h>

namespace tarvek::backend {
namespace {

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
    EXPECT_EXIT(guarded.lock(), ::testing::ExitedWithCode(101), "vault_key");
}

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

}  // namespace
}  // namespace tarvek::backend
