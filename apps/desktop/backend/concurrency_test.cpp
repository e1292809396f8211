#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "apps/desktop/backend/commands/import_command.h"
#include "apps/desktop/backend/open_vault_fixture.h"
#include "apps/desktop/backend/commands/vault_commands.h"
#include "core/vault_file.h"

namespace tarvek::backend {
namespace {

namespace fs = std::filesystem;

// Writers of the vault file from several threads at once (the queue never does this, the save lock
// must make it safe anyway), with readers of the open vault beside them.
TEST(ConcurrentSaves, NeverLeaveAnUnopenableOrMixedFile) {
    OpenVaultFixture fixture;
    constexpr int writers = 6;
    constexpr int saves_each = 8;
    std::atomic<bool> stop_readers = false;
    std::atomic<int> failures = 0;

    std::vector<std::thread> threads;
    for (int w = 0; w < writers; ++w) {
        threads.emplace_back([&, w] {
            for (int i = 0; i < saves_each; ++i) {
                core::Vault vault = named_vault("escritor " + std::to_string(w) + " vez " + std::to_string(i), 3);
                // Distinct instants per writer keep the backups apart.
                if (!save_vault(*fixture.state, vault, test_instant(1'781'000'000 + w * 100 + i)).has_value()) ++failures;
                if (i % 4 == 0 && !import_kaspersky_file(*fixture.state, "nada", "Work", test_instant()).has_value())
                    ++failures;
            }
        });
    }
    std::thread reader([&] {
        while (!stop_readers) {
            auto key = fixture.state->vault_key.lock();
            auto salt = fixture.state->vault_salt.lock();
            auto vault = fixture.state->unlocked_vault.lock();
            if (!key->has_value() || !salt->has_value() || !vault->has_value()) ++failures;
        }
    });
    for (auto& thread : threads) thread.join();
    stop_readers = true;
    reader.join();
    EXPECT_EQ(failures.load(), 0);

    // The file holds exactly the vault in memory, and every backup opens too.
    auto key = fixture.state->vault_key.lock();
    const auto vault_in_memory = *fixture.state->unlocked_vault.lock();
    for (const auto& entry : fs::directory_iterator(fixture.dir.path())) {
        const auto& path = entry.path();
        if (path.extension() == ".tmp") ADD_FAILURE() << "temporary file left: " << path;
        if (path.extension() != ".zvault" && path.extension() != ".bak") continue;
        auto envelope = core::load_vault_file(path);
        ASSERT_TRUE(envelope.has_value()) << path;
        auto opened = core::open_vault_with_key(*envelope, key->value());
        ASSERT_TRUE(opened.has_value()) << path;
        if (path == fixture.state->vault_path) {
            EXPECT_EQ(*opened, vault_in_memory);
        }
    }
}

}  // namespace
}  // namespace tarvek::backend
