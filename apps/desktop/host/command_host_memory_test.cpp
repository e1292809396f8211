// What a person with root on the running computer finds in the host's memory: after lock_vault, none of
// the master password, an item's password or the key; after save_vault, none of the save's request.
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "apps/desktop/host/host_process_test_support.h"
#include "core/testing/memory_scan.h"
#include "core/testing/scratch_folder.h"

namespace tarvek::app {
namespace {

using core::testing::Needle;

std::string request(int id, const std::string& cmd, const std::string& args) {
    return R"({"id":)" + std::to_string(id) + R"(,"cmd":")" + cmd + R"(","args":)" + args + "}";
}

std::string json_text(const std::string& text) { return "\"" + text + "\""; }  // plain ASCII only

class CommandHostMemory : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* why = core::testing::memory_scan_unavailable()) GTEST_SKIP() << why;
    }

    // Starts the host, creates the vault and saves one login with the marker as its password, amid
    // `other_items` other logins.
    void create_and_save(testing::HostProcess& host, std::size_t other_items = 0) {
        const std::string created = host.answer(request(1, "create_vault",
                                                        R"({"name":"Casa","masterPassword":)" + json_text(master) + "}"));
        ASSERT_EQ(created.rfind(R"({"id":1,"ok":{)", 0), 0u) << created;
        const auto begin = created.find(R"("ok":)") + 5;
        const std::string vault =
            core::testing::vault_with_login(std::string_view(created).substr(begin, created.size() - begin - 1), marker,
                                            other_items);
        ASSERT_FALSE(vault.empty());
        ASSERT_EQ(host.answer(request(2, "save_vault", R"({"vault":)" + vault + "}")), R"({"id":2,"ok":null})");
    }

    std::vector<std::string> scan(pid_t pid, const std::vector<Needle>& needles) {
        auto found = core::testing::scan_memory(pid, needles);
        if (!found) ADD_FAILURE() << "the host's memory could not be read";
        return found.value_or(std::vector<std::string>{});
    }

    core::testing::ScratchFolder dir;
    const std::string master = core::testing::unique_text("Mestra-");
    const std::string marker = core::testing::unique_text("Marcador-");
};

// A small vault, and one large enough to be read by several threads.
TEST_F(CommandHostMemory, NothingSecretRemainsAfterLock) {
    for (const std::size_t other_items : {std::size_t{0}, std::size_t{2000}}) {
        SCOPED_TRACE(other_items);
        const auto data = dir.path() / ("data" + std::to_string(other_items));
        testing::HostProcess host({data.string()});
        create_and_save(host, other_items);
        const std::string unlocked =
            host.answer(request(3, "unlock_vault", R"({"masterPassword":)" + json_text(master) + "}"));
        ASSERT_NE(unlocked.find(marker), std::string::npos) << unlocked.substr(0, 200);
        // The scan sees what is there: the open vault holds the item's password.
        EXPECT_FALSE(scan(host.pid(), {{"the item's password", marker}}).empty());
        ASSERT_EQ(host.answer(request(4, "lock_vault", "{}")), R"({"id":4,"ok":null})");

        const std::string key = core::testing::key_bytes(data / "vault.zvault", master);
        ASSERT_EQ(key.size(), core::key_size);
        EXPECT_EQ(scan(host.pid(), {{"the master password", master}, {"the item's password", marker}, {"the key", key}}),
                  std::vector<std::string>{});
        host.close_input();
        EXPECT_EQ(host.wait(), 0);
    }
}

// A small vault, and one large enough to be read by several threads.
TEST_F(CommandHostMemory, TheSaveRequestIsGoneOnceItsAnswerLeft) {
    for (const std::size_t other_items : {std::size_t{0}, std::size_t{2000}}) {
        SCOPED_TRACE(other_items);
        testing::HostProcess host({(dir.path() / ("data" + std::to_string(other_items))).string()});
        create_and_save(host, other_items);
        // The open vault holds the password itself; only the request's text has it in quotes after its key.
        EXPECT_EQ(scan(host.pid(), {{"the master password", master},
                                    {"the save request", R"("password":")" + marker + "\""}}),
                  std::vector<std::string>{});
        host.close_input();
        EXPECT_EQ(host.wait(), 0);
    }
}

}  // namespace
}  // namespace tarvek::app
