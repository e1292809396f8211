/*
 * Drives store_open_vault against a real app state in a scratch folder and reads each guarded
 * field back. The cases cover a complete store, an absent salt, and a lock poisoned beforehand
 * under both rules. Poisoning goes through the poison helper, which must run before the store
 * under test.
 */
#include "apps/desktop/backend/store_open_vault.h"

#include <array>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "core/testing/scratch_folder.h"

namespace tarvek::backend {
namespace {

core::Key key_of(std::uint8_t byte) {
    std::array<std::uint8_t, core::key_size> bytes{};
    bytes.fill(byte);
    return core::Key::from_bytes(bytes);
}

constexpr core::FileIdentity read_file{.device = 1, .inode = 2, .size = 3, .modified_seconds = 4, .modified_nanoseconds = 5};

core::Vault vault_named(std::string name) {
    core::Vault vault;
    vault.name = std::move(name);
    return vault;
}

// Throws while the guard is alive, so unwinding releases the lock during an exception, which is
// what marks it poisoned; the exception itself ends here.
template <class T>
void poison(Guarded<T>& guarded) {
    try {
        auto held = guarded.lock();
        throw std::runtime_error("failure while held");
    } catch (const std::runtime_error&) {
    }
}

class StoreOpenVault : public ::testing::Test {
protected:
    core::testing::ScratchFolder dir_;
    std::shared_ptr<AppState> state_ = make_app_state(dir_.path());
};

TEST_F(StoreOpenVault, StoresKeySaltVaultAndItsFileUnderEitherRule) {
    // The second pass stores over the first one's values, so replacing an already open vault is
    // covered too.
    for (const auto rule : {PoisonedLock::end_program, PoisonedLock::give_up}) {
        EXPECT_TRUE(store_open_vault(*state_, key_of(7), std::vector<std::uint8_t>{1, 2}, vault_named("V"), read_file, rule));
        ASSERT_TRUE(state_->vault_key.lock()->has_value());
        EXPECT_EQ((*state_->vault_key.lock())->bytes()[0], 7);
        EXPECT_EQ(*state_->vault_salt.lock(), (std::vector<std::uint8_t>{1, 2}));
        EXPECT_EQ((*state_->unlocked_vault.lock())->name, "V");
        EXPECT_EQ(state_->session_files.lock()->vault, read_file);
    }
}

TEST_F(StoreOpenVault, AnAbsentSaltIsStoredAbsent) {
    *state_->vault_salt.lock() = std::vector<std::uint8_t>{9};
    // The 9 put there first shows that nullopt overwrites an old salt instead of leaving it.
    EXPECT_TRUE(store_open_vault(*state_, key_of(1), std::nullopt, vault_named("V"), read_file, PoisonedLock::give_up));
    EXPECT_FALSE(state_->vault_salt.lock()->has_value());
}

TEST_F(StoreOpenVault, GivesUpAtAPoisonedLockKeepingWhatCameBefore) {
    poison(state_->vault_salt);
    EXPECT_FALSE(store_open_vault(*state_, key_of(3), std::vector<std::uint8_t>{1}, vault_named("V"), read_file, PoisonedLock::give_up));
    ASSERT_TRUE(state_->vault_key.lock()->has_value());
    EXPECT_EQ((*state_->vault_key.lock())->bytes()[0], 3);
    // The vault comes after the salt in the chain, so it is never reached.
    EXPECT_FALSE(state_->unlocked_vault.lock()->has_value());
}

using StoreOpenVaultDeathTest = StoreOpenVault;

TEST_F(StoreOpenVaultDeathTest, OtherwiseAPoisonedLockEndsTheProgram) {
    poison(state_->unlocked_vault);
    // No rule is passed, so this also pins the default, end_program; the message must name the
    // poisoned lock.
    EXPECT_EXIT(store_open_vault(*state_, key_of(3), std::vector<std::uint8_t>{1}, vault_named("V"), read_file),
                ::testing::ExitedWithCode(101), "unlocked_vault");
}

}  // namespace
}  // namespace tarvek::backend
