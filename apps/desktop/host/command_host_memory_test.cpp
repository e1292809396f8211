// What a person with root on the running computer finds in the host's memory: after lock_vault, none of
// the master password, an item's password or the key; after save_vault, none of the save's request;
// after a phone's request to the local server, none of its device secret.
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <string>
#include <thread>
#include <string_view>
#include <vector>

#include "apps/desktop/host/host_process_test_support.h"
#include "apps/desktop/server/raw_client_test_support.h"
#include "core/random.h"
#include "core/testing/memory_scan.h"
#include "core/testing/scratch_folder.h"
#include "core/text/hex.h"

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

// The port of the host's server, from its start line; 0 when the line has none.
std::uint16_t server_port(testing::HostProcess& host) {
    const std::string start = host.error_line();
    const auto colon = start.rfind(':');
    return colon == std::string::npos ? 0 : static_cast<std::uint16_t>(std::stoi(start.substr(colon + 1)));
}

std::string random_device_secret() {
    std::array<std::uint8_t, 32> secret_bytes{};
    core::random_bytes(secret_bytes);
    std::string secret;
    core::append_hex(secret, secret_bytes);
    return secret;
}

std::string pair_head(std::uint16_t port, std::size_t body_size) {
    return "POST /api/v1/connect/pair HTTP/1.1\r\nHost: 192.168.0.10:" + std::to_string(port) +
           "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body_size) + "\r\n\r\n";
}

// The request arrives in two reads, the device secret in the first: the connection's buffer must not
// leave a copy of the first read behind when the second arrives.
TEST_F(CommandHostMemory, APhonesDeviceSecretIsGoneOnceItsConnectionClosed) {
    testing::HostProcess host({dir.path().string(), "--server-port", "0"});
    const auto port = server_port(host);
    ASSERT_NE(port, 0);
    const std::string secret = random_device_secret();
    const std::string body = R"({"session_id":"s","device_id":"d","device_name":"Celular","device_secret":")" + secret + R"("})";
    const std::string head = pair_head(port, body.size());
    {
        app::testing::RawClient phone(port);
        ASSERT_TRUE(phone.send(head + body.substr(0, body.size() - 2)));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        // The scan sees what is there: the first read waits in the connection for the rest.
        EXPECT_FALSE(scan(host.pid(), {{"the device secret", secret}}).empty());
        ASSERT_TRUE(phone.send(body.substr(body.size() - 2)));
        const std::string answer = phone.read_all();
        EXPECT_NE(answer.find("Sessão de pareamento inválida ou expirada."), std::string::npos) << answer;
    }
    // The server's end closes once it sees the phone's close.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(scan(host.pid(), {{"the device secret", secret}}), std::vector<std::string>{});
    host.close_input();
    EXPECT_EQ(host.wait(), 0);
}

// Bytes that are not UTF-8 after the secret: the body's text, each such byte written as U+FFFD in three,
// is longer than the bytes read, and must not have grown from a copy left behind unwiped.
TEST_F(CommandHostMemory, APairBodyWithInvalidUtf8LeavesNoCopyOfTheSecret) {
    testing::HostProcess host({dir.path().string(), "--server-port", "0"});
    const auto port = server_port(host);
    ASSERT_NE(port, 0);
    const std::string secret = random_device_secret();
    const std::string body = R"({"session_id":"s","device_id":"d","device_name":"Celular","device_secret":")" + secret +
                             R"(","nota":")" + std::string(300, '\xff') + R"("})";
    {
        app::testing::RawClient phone(port);
        ASSERT_TRUE(phone.send(pair_head(port, body.size()) + body));
        const std::string answer = phone.read_all();
        EXPECT_NE(answer.find("Sessão de pareamento inválida ou expirada."), std::string::npos) << answer;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(scan(host.pid(), {{"the device secret", secret}}), std::vector<std::string>{});
    host.close_input();
    EXPECT_EQ(host.wait(), 0);
}

}  // namespace
}  // namespace tarvek::app
