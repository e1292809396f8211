// What a person with root finds in the program's memory after the window's page unlocked and locked the
// vault: each message goes the bridge's way (a body stream read by the bridge reader, the command queue,
// the dispatcher, the bridge's answer response) in a child process, and this process scans the child.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "apps/desktop/backend/command_queue.h"
#include "apps/desktop/backend/dispatch.h"
#include "apps/desktop/shell/command_bridge.h"
#include "apps/desktop/shell/command_bridge_body.h"
#include "core/secret_buffer.h"
#include "core/testing/memory_scan.h"
#include "core/testing/scratch_folder.h"

namespace tarvek::app {
namespace {

using core::testing::Needle;

// Frames on a pipe: a 4-byte length, then the bytes.
bool write_all(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t wrote = ::write(fd, data, size);
        if (wrote <= 0) return false;
        data += wrote;
        size -= static_cast<std::size_t>(wrote);
    }
    return true;
}
bool read_all(int fd, char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t got = ::read(fd, data, size);
        if (got <= 0) return false;
        data += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}
bool write_frame(int fd, std::string_view bytes) {
    const auto size = static_cast<std::uint32_t>(bytes.size());
    return write_all(fd, reinterpret_cast<const char*>(&size), sizeof size) && write_all(fd, bytes.data(), bytes.size());
}
// Read into a secret buffer: in the child, the frame is the page's message itself.
bool read_frame(int fd, core::SecretBuffer& out) {
    std::uint32_t size = 0;
    if (!read_all(fd, reinterpret_cast<char*>(&size), sizeof size)) return false;
    out.resize(size);
    return read_all(fd, out.data(), size);
}

// The message as WebKit hands it to the bridge: a body stream over memory the stream owns. WebKit's own
// copy is out of the program's reach; the test's copy is wiped when the stream lets it go.
GInputStream* body_of(core::SecretBuffer message, std::atomic<bool>& released) {
    struct Owned {
        core::SecretBuffer message;
        std::atomic<bool>& released;
    };
    auto* owned = new Owned{std::move(message), released};
    GBytes* bytes = g_bytes_new_with_free_func(owned->message.data(), owned->message.size(), [](gpointer data) {
        auto* owned = static_cast<Owned*>(data);
        owned->released = true;
        delete owned;
    }, owned);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    g_bytes_unref(bytes);
    return stream;
}

// The child: runs each message it is sent through the bridge's path and sends back "1" or "0" (ok or not)
// and the answer's text, once the body and the answer's response are released and the command worker
// is idle. An empty message ends it.
[[noreturn]] void serve_bridge(const std::filesystem::path& data_dir, int from_parent, int to_parent) {
    {
        backend::Runtime runtime(1, 1);
        const auto state = backend::make_app_state(data_dir);
        struct NoLauncher final : backend::UrlLauncher {
            core::Result<void, std::string> launch(const std::string&) override { return {}; }
        } launcher;
        backend::CommandServices services{.state = *state, .runtime = runtime, .url_launcher = launcher};
        backend::CommandQueue queue(
            [&services](backend::CommandRequest request) { backend::dispatch_command(std::move(request), services); });
        BridgeReader reader([&queue](backend::CommandRequest request) { queue.push(std::move(request)); });
        for (;;) {
            core::SecretBuffer message;
            if (!read_frame(from_parent, message) || message.empty()) break;
            std::atomic<bool> released = false;
            std::atomic<bool> answered = false;
            core::SecretBuffer reply;
            GInputStream* body = body_of(std::move(message), released);
            reader.push(body, backend::Responder([&](backend::CommandAnswer answer) {
                reply += answer.ok ? "1" : "0";
                reply += answer.text.view();
                // What the window does with an answer: a response WebKit reads, then lets go.
                g_object_unref(command_answer_response(std::move(answer)));
                answered = true;
            }));
            g_object_unref(body);
            while (!answered || !released) {
                g_main_context_iteration(nullptr, FALSE);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            // The worker runs one request at a time: once this one answers, the one before has finished.
            std::atomic<bool> idle = false;
            queue.push({.name = "vault_exists",
                        .args = backend::CommandPayload::message(core::SecretBuffer(R"({"cmd":"vault_exists"})"), ""),
                        .responder = backend::Responder([&idle](backend::CommandAnswer) { idle = true; })});
            while (!idle) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (!write_frame(to_parent, reply.view())) break;
        }
        queue.close();
    }
    ::_exit(0);
}

class BridgeMemory : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* why = core::testing::memory_scan_unavailable()) GTEST_SKIP() << why;
        int to_child[2], from_child[2];
        ASSERT_EQ(::pipe(to_child), 0);
        ASSERT_EQ(::pipe(from_child), 0);
        // Forked before any secret of the test exists, so the child holds only what it was sent.
        child_ = ::fork();
        ASSERT_GE(child_, 0);
        if (child_ == 0) {
            ::close(to_child[1]);
            ::close(from_child[0]);
            serve_bridge(dir_.path() / "data", to_child[0], from_child[1]);
        }
        ::close(to_child[0]);
        ::close(from_child[1]);
        to_child_ = to_child[1];
        from_child_ = from_child[0];
        master_ = core::testing::unique_text("Mestra-");
        marker_ = core::testing::unique_text("Marcador-");
    }
    void TearDown() override {
        if (child_ <= 0) return;
        (void)write_frame(to_child_, "");
        ::close(to_child_);
        ::close(from_child_);
        int status = 0;
        ::waitpid(child_, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }

    // The answer's text ("1…" ok, "0…" error), or "" when the child did not answer.
    std::string send(const std::string& cmd, const std::string& args) {
        const std::string message = R"({"cmd":")" + cmd + R"(","args":)" + args + "}";
        core::SecretBuffer reply;
        if (!write_frame(to_child_, message) || !read_frame(from_child_, reply)) return "";
        return std::string(reply.view());
    }

    // Creates the vault and saves one login with the marker as its password.
    void create_and_save() {
        const std::string created = send("create_vault", R"({"name":"Casa","masterPassword":")" + master_ + "\"}");
        ASSERT_EQ(created.rfind("1{", 0), 0u) << created;
        const std::string vault = core::testing::vault_with_login(std::string_view(created).substr(1), marker_);
        ASSERT_FALSE(vault.empty());
        ASSERT_EQ(send("save_vault", R"({"vault":)" + vault + "}"), "1null");
    }

    std::vector<std::string> scan(const std::vector<Needle>& needles) {
        auto found = core::testing::scan_memory(child_, needles);
        if (!found) ADD_FAILURE() << "the child's memory could not be read";
        return found.value_or(std::vector<std::string>{});
    }

    core::testing::ScratchFolder dir_;
    pid_t child_ = -1;
    int to_child_ = -1;
    int from_child_ = -1;
    std::string master_;
    std::string marker_;
};

TEST_F(BridgeMemory, NothingSecretRemainsAfterAnUnlockAndLock) {
    create_and_save();
    const std::string unlocked = send("unlock_vault", R"({"masterPassword":")" + master_ + "\"}");
    ASSERT_NE(unlocked.find(marker_), std::string::npos) << unlocked.substr(0, 200);
    // The scan sees what is there: the open vault holds the item's password.
    EXPECT_FALSE(scan({{"the item's password", marker_}}).empty());
    ASSERT_EQ(send("lock_vault", "{}"), "1null");

    const std::string key = core::testing::key_bytes(dir_.path() / "data" / "vault.zvault", master_);
    ASSERT_EQ(key.size(), core::key_size);
    EXPECT_EQ(scan({{"the master password", master_}, {"the item's password", marker_}, {"the key", key}}),
              std::vector<std::string>{});
}

TEST_F(BridgeMemory, TheSaveMessageIsGoneOnceItsAnswerLeft) {
    create_and_save();
    // The open vault holds the password itself; only the message has it in quotes after its key.
    EXPECT_EQ(scan({{"the master password", master_}, {"the save message", R"("password":")" + marker_ + "\""}}),
              std::vector<std::string>{});
}

}  // namespace
}  // namespace tarvek::app
