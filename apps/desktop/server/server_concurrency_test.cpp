// The server's connections and the commands at the same time on one state: run under ThreadSanitizer
// (make test-tsan) this finds unguarded sharing; in every build it checks that each answer is whole.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "apps/desktop/backend/commands/connect_commands.h"
#include "apps/desktop/backend/commands/vault_commands.h"
#include "apps/desktop/backend/open_vault_fixture.h"
#include "apps/desktop/server/live_server_test_support.h"
#include "apps/desktop/server/raw_client_test_support.h"
#include "apps/desktop/server/route_test_support.h"

namespace tarvek::app::testing {
namespace {

// One thread runs the commands while six clients keep asking over real sockets; `asked` counts the
// requests, `whole` the answers that arrived complete, and the two must end equal.
TEST(ServerWithCommands, AnswersStayWholeWhileCommandsChangeTheState) {
    LiveServer server;
    // Checked before a thread starts: a failed ASSERT returns from the test, and destroying a
    // thread not yet joined would end the program.
    ASSERT_NE(server.port(), 0);
    auto& state = *server.state;
    const core::Vault vault = backend::named_vault("Casa", 50);
    backend::open_without_derivation(state, vault);
    const auto lan = [] { return std::string("127.0.0.1"); };

    std::atomic<bool> done = false;
    std::thread commands([&] {
        for (int round = 0; round < 40; ++round) {
            const auto session = backend::create_connect_session(state, round % 2 ? "pair" : "unlock", lan,
                                                                 std::chrono::system_clock::now());
            (void)backend::check_connect_status(state, session.session_id, std::chrono::system_clock::now());
            (void)backend::has_paired_device(state);
            // Rounds 4, 9, up to 39 lock the vault and open it again, so a request can arrive
            // between the two; the other rounds save it instead.
            if (round % 5 == 4) {
                backend::lock_vault(state);
                backend::open_without_derivation(state, vault);
            } else {
                (void)backend::save_vault(state, vault, std::chrono::system_clock::now());
            }
        }
        done = true;
    });

    const std::string host = server.host_line();
    const std::vector<std::string> requests = {
        "GET /api/v1/status HTTP/1.1\r\n" + host + "\r\n",
        "GET /api/v1/logins?url=https://site7.example HTTP/1.1\r\n" + host + "\r\n",
        "GET /api/v1/connect/session HTTP/1.1\r\n" + host + "\r\n",
        "GET /api/v1/connect/poll?session_id=x HTTP/1.1\r\n\r\n",
        "POST /api/v1/connect/approve?session_id=x HTTP/1.1\r\n\r\n",
        "GET /mobile HTTP/1.1\r\n\r\n",
        "POST /api/v1/connect/unlock HTTP/1.1\r\n\r\n",
    };
    std::atomic<int> whole = 0;
    std::atomic<int> asked = 0;
    std::vector<std::thread> clients;
    for (int c = 0; c < 6; ++c) {
        clients.emplace_back([&, c] {
            // At least ten requests each, even when the commands finish first.
            for (int i = 0; !done || i < 10; ++i) {
                // Each client starts at a different request and wraps round: client 5 sends
                // requests 5, 6, then 0.
                const std::string answer = exchange(server.port(), {requests[(c + i) % requests.size()]});
                const auto split = split_answer(answer);
                ++asked;
                // A refusal counts as whole too: any parsed status will do, as long as the length
                // announced is the length of the body. The 16 skips "Content-Length: " itself, and
                // stoul stops at the end of the digits.
                const auto length_at = split.head.find("Content-Length: ");
                if (split.status != 0 && length_at != std::string::npos &&
                    std::stoul(split.head.substr(length_at + 16)) == split.body.size())
                    ++whole;
            }
        });
    }
    // The commands are joined first because the clients go on until `done` is set.
    commands.join();
    for (auto& client : clients) client.join();
    EXPECT_EQ(whole.load(), asked.load());
}

}  // namespace
}  // namespace tarvek::app::testing
