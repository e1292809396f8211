/*
 * Runs the reader with real memory streams and a collecting handler, to check the order of
 * hand-over and the thread that releases a body. Releases are posted to the main loop, which does
 * not run by itself here, so the tests turn it by hand. The last test is separate and checks which
 * requests the command bridge admits.
 */
#include "apps/desktop/shell/bridge_reader.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "apps/desktop/shell/command_bridge.h"

namespace tarvek::app {
namespace {

// The bytes are copied, so the text may go away first. The caller owns the returned stream.
GInputStream* body_of(const std::string& text) {
    GBytes* bytes = g_bytes_new(text.data(), text.size());
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    g_bytes_unref(bytes);
    return stream;
}

// Collects what the reader hands over, on whichever thread it does.
class Taken {
public:
    CommandHandler handler() {
        return [this](backend::CommandRequest request) {
            std::lock_guard lock(mutex_);
            names_.push_back(request.name);
            messages_.emplace_back(request.args.release_message().view());
            changed_.notify_all();
        };
    }
    // Waits without a time limit, so a message that never arrives hangs the test. Counting names
    // is enough: the handler adds name and message under the same lock.
    std::vector<std::string> wait_for(std::size_t count) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return names_.size() >= count; });
        return messages_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> names_;
    std::vector<std::string> messages_;
};

// Dispatches what is ready without blocking, and ends once nothing is left.
void drain_main_loop() {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
}

TEST(BridgeReader, HandsOverInArrivalOrderWhateverTheSizes) {
    Taken taken;
    std::vector<std::string> sent;
    {
        // Declared after the collector, so the reader's thread is joined before the collector it
        // writes to is destroyed.
        BridgeReader reader(taken.handler());
        for (int n = 0; n < 12; ++n) {
            // Large and small messages alternate: a small one must not overtake the large one before it.
            const std::string padding(n % 2 == 0 ? std::size_t{3} << 20 : 0, 'x');
            sent.push_back(R"({"cmd":"save_vault","args":{"n":)" + std::to_string(n) + R"(,"p":")" + padding + "\"}}");
            GInputStream* body = body_of(sent.back());
            reader.push(body, backend::Responder([](backend::CommandAnswer) {}));
            g_object_unref(body);
        }
        EXPECT_EQ(taken.wait_for(sent.size()), sent);
    }
    drain_main_loop();
}

TEST(BridgeReader, GivesTheLastReferenceBackOnTheMainLoop) {
    Taken taken;
    // A lambda passed as a C callback cannot capture, so it reports through statics; the flag is
    // reset below in case the test runs again in the same process.
    static std::thread::id released_on;
    static bool released = false;
    released = false;
    GInputStream* body = body_of(R"({"cmd":"vault_exists"})");
    g_object_weak_ref(G_OBJECT(body), [](gpointer, GObject*) {
        released_on = std::this_thread::get_id();
        released = true;
    }, nullptr);
    {
        BridgeReader reader(taken.handler());
        reader.push(body, backend::Responder([](backend::CommandAnswer) {}));
        // Drops the test's own reference, leaving the reader's as the last one.
        g_object_unref(body);
        taken.wait_for(1);
    }
    // The reader's thread has been joined by now, so its release is already posted and waits for
    // the loop.
    EXPECT_FALSE(released);  // the reader has finished with it, but only the main loop lets it go
    drain_main_loop();
    EXPECT_TRUE(released);
    EXPECT_EQ(released_on, std::this_thread::get_id());
}

TEST(CommandBridge, AdmitsOnlyTheTokenFromTheAppPage) {
    const std::string token(64, 'a');
    CommandBridge bridge([](backend::CommandRequest) {}, token);
    SoupMessageHeaders* with_token = soup_message_headers_new(SOUP_MESSAGE_HEADERS_REQUEST);
    soup_message_headers_append(with_token, bridge_token_header, token.c_str());
    SoupMessageHeaders* without = soup_message_headers_new(SOUP_MESSAGE_HEADERS_REQUEST);
    soup_message_headers_append(without, "Content-Type", "text/plain;charset=UTF-8");

    EXPECT_EQ(bridge.admit("POST", with_token, true), BridgeVerdict::accept);
    EXPECT_EQ(bridge.admit("POST", with_token, false), BridgeVerdict::refuse);
    EXPECT_EQ(bridge.admit("POST", without, true), BridgeVerdict::refuse);
    EXPECT_EQ(bridge.admit("POST", nullptr, true), BridgeVerdict::refuse);
    // The method is judged before the token, so even a valid token gets wrong_method here.
    EXPECT_EQ(bridge.admit("GET", with_token, true), BridgeVerdict::wrong_method);
    soup_message_headers_unref(with_token);
    soup_message_headers_unref(without);
}

}  // namespace
}  // namespace tarvek::app
