/*
 * Checks the bridge's body reader at three levels: the name scan on plain strings,
 * hand_over_message() called directly on the test's own thread, and BridgeReader with its real
 * thread. Bodies are in-memory GIO streams that own their text. The threaded tests wait on Taken
 * for the handler, let the reader go out of scope so its thread is joined, and then run the main
 * loop by hand, because the stream releases are queued there.
 */
#include "apps/desktop/shell/command_bridge_body.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "apps/desktop/request_text/request_limits.h"
#include "core/testing/case_name.h"

namespace tarvek::app {
namespace {

struct NameCase {
    const char* name;
    std::string_view text;
    std::string_view command;
};

class LeadingCommandName : public ::testing::TestWithParam<NameCase> {};

TEST_P(LeadingCommandName, ReadsOnlyTheBridgeObjectsOwnForm) {
    EXPECT_EQ(leading_command_name(GetParam().text), GetParam().command);
}

// An empty command means the text is not in the exact form the scan knows, even where it is valid
// JSON, as with the escaped, reordered and spaced cases.
const NameCase name_cases[] = {
    {"BridgeForm", R"({"cmd":"unlock_vault","args":{"masterPassword":"x"}})", "unlock_vault"},
    {"NoArguments", R"({"cmd":"vault_exists"})", "vault_exists"},
    {"Escaped", R"({"cmd":"vault\u005fexists"})", ""},
    {"OtherOrder", R"({"args":{},"cmd":"vault_exists"})", ""},
    {"WhiteSpace", R"({ "cmd":"vault_exists"})", ""},
    {"Unterminated", R"({"cmd":"vault_exists)", ""},
    {"NotJson", "vault_exists", ""},
};

INSTANTIATE_TEST_SUITE_P(All, LeadingCommandName, ::testing::ValuesIn(name_cases),
                         core::testing::case_name);

// Returns a stream with one reference, which the caller must drop. The stream keeps the bytes
// alive, and the string is deleted with them.
GInputStream* body_of(std::string text) {
    auto* owned = new std::string(std::move(text));
    GBytes* bytes = g_bytes_new_with_free_func(owned->data(), owned->size(),
                                               [](gpointer data) { delete static_cast<std::string*>(data); }, owned);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    g_bytes_unref(bytes);
    return stream;
}

// A message goes over as text, untouched; only its size and whether it can be read are judged.
class HandOver : public ::testing::Test {
protected:
    struct Outcome {
        // Declared first so it outlives the request, whose responder answers into it when destroyed.
        std::optional<backend::CommandAnswer> answer;
        std::optional<backend::CommandRequest> request;
    };

    // Everything runs synchronously here, so the outcome is filled in by the time
    // hand_over_message() returns. Consumes the caller's reference to the body.
    static Outcome hand(GInputStream* body) {
        Outcome outcome;
        backend::Responder responder([&outcome](backend::CommandAnswer answer) { outcome.answer = std::move(answer); });
        hand_over_message(body, std::move(responder),
                          [&outcome](backend::CommandRequest request) { outcome.request.emplace(std::move(request)); });
        if (body != nullptr) g_object_unref(body);
        return outcome;
    }

    static void expect_refused(const Outcome& outcome, const std::string& text) {
        EXPECT_FALSE(outcome.request);
        // Stops this helper before the empty optional is read below.
        ASSERT_TRUE(outcome.answer);
        EXPECT_FALSE(outcome.answer->ok);
        EXPECT_EQ(outcome.answer->text.view(), text);
    }
};

TEST_F(HandOver, PassesTheTextUnreadWithTheLeadingName) {
    auto outcome = hand(body_of(R"({"cmd":"save_vault","args":{"vault":{}}})"));
    ASSERT_TRUE(outcome.request);
    // No answer yet: the responder is still held, unused, by the stored request.
    EXPECT_FALSE(outcome.answer);
    EXPECT_EQ(outcome.request->name, "save_vault");
    EXPECT_TRUE(outcome.request->args.unread_message());
    EXPECT_EQ(outcome.request->args.release_message().view(), R"({"cmd":"save_vault","args":{"vault":{}}})");
}

TEST_F(HandOver, ReadsABodyLargerThanOneBufferWhole) {
    // The buffer starts at 64 KiB and six doublings only reach 4 MiB, so 5 MiB of filler forces
    // yet another growth and shows that earlier bytes survive each one.
    const std::string message = R"({"cmd":"save_vault","args":{"vault":")" + std::string(std::size_t{5} << 20, 'a') + "\"}}";
    auto outcome = hand(body_of(message));
    ASSERT_TRUE(outcome.request);
    EXPECT_EQ(outcome.request->args.release_message().view(), message);
}

TEST_F(HandOver, RefusesARequestWithoutABody) {
    // A null body and an empty stream both read as ok with no bytes; the emptiness check is what
    // refuses them.
    expect_refused(hand(nullptr), invalid_bridge_message_text);
    expect_refused(hand(body_of("")), invalid_bridge_message_text);
}

TEST_F(HandOver, RefusesABodyThatCannotBeRead) {
    GInputStream* closed = body_of(R"({"cmd":"vault_exists"})");
    // Reading a closed stream returns an error, which takes the failed path rather than the empty
    // one, with the same refusal text.
    g_input_stream_close(closed, nullptr, nullptr);
    expect_refused(hand(closed), invalid_bridge_message_text);
}

TEST_F(HandOver, RefusesATextOverTheLimitWithoutReadingIt) {
    // The filler alone fills the limit, so the 40 bytes of JSON around it push the message over.
    const std::string large = R"({"cmd":"save_vault","args":{"vault":")" + std::string(request_text::max_request_bytes, 'a') + "\"}}";
    expect_refused(hand(body_of(large)), request_text::request_too_large_text());
}

TEST_F(HandOver, TakesATextOfExactlyTheLimit) {
    std::string text = R"({"cmd":"save_vault","args":{"vault":")";
    // The 3 is the closing quote and two braces: 37 bytes of opening, the limit less 40 of filler,
    // and 3 to close give exactly the limit.
    text += std::string(request_text::max_request_bytes - text.size() - 3, 'a') + "\"}}";
    ASSERT_EQ(text.size(), request_text::max_request_bytes);
    auto outcome = hand(body_of(text));
    ASSERT_TRUE(outcome.request);
    EXPECT_EQ(outcome.request->args.release_message().size(), request_text::max_request_bytes);
}

// Collects what the reader hands over, on whichever thread it does.
class Taken {
public:
    CommandHandler handler() {
        // The handler captures this object, so a Taken must be declared before the reader that
        // uses it and outlive its thread.
        return [this](backend::CommandRequest request) {
            std::lock_guard lock(mutex_);
            names_.push_back(request.name);
            messages_.emplace_back(request.args.release_message().view());
            changed_.notify_all();
        };
    }
    std::vector<std::string> wait_for(std::size_t count) {
        std::unique_lock lock(mutex_);
        // Names and messages grow together under the lock, so counting names is enough. There is
        // no timeout: a message that never arrives hangs the test.
        changed_.wait(lock, [&] { return names_.size() >= count; });
        return messages_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> names_;
    std::vector<std::string> messages_;
};

// Runs whatever is ready on the default main context, without blocking, on the calling thread.
// Queued stream releases happen here.
void drain_main_loop() {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
}

TEST(BridgeReader, HandsOverInArrivalOrderWhateverTheSizes) {
    Taken taken;
    std::vector<std::string> sent;
    {
        BridgeReader reader(taken.handler());
        for (int n = 0; n < 12; ++n) {
            // Large and small messages alternate: a small one must not overtake the large one before it.
            const std::string padding(n % 2 == 0 ? std::size_t{3} << 20 : 0, 'x');
            sent.push_back(R"({"cmd":"save_vault","args":{"n":)" + std::to_string(n) + R"(,"p":")" + padding + "\"}}");
            GInputStream* body = body_of(sent.back());
            reader.push(body, backend::Responder([](backend::CommandAnswer) {}));
            // The reader took its own reference in push(), so the test can drop this one before
            // the body has been read.
            g_object_unref(body);
        }
        EXPECT_EQ(taken.wait_for(sent.size()), sent);
    }
    // The reader posts a release after the handler returns, so the last one may come later than
    // wait_for(). Draining after the join catches them all.
    drain_main_loop();
}

TEST(BridgeReader, GivesTheLastReferenceBackOnTheMainLoop) {
    Taken taken;
    // Static because the weak-reference callback is a plain function pointer and cannot capture
    // locals; the flag is reset for repeated runs in one process.
    static std::thread::id released_on;
    static bool released = false;
    released = false;
    GInputStream* body = body_of(R"({"cmd":"vault_exists"})");
    // The callback fires when the stream is disposed, on the thread that drops the last reference.
    g_object_weak_ref(G_OBJECT(body), [](gpointer, GObject*) {
        released_on = std::this_thread::get_id();
        released = true;
    }, nullptr);
    {
        BridgeReader reader(taken.handler());
        reader.push(body, backend::Responder([](backend::CommandAnswer) {}));
        // Leaves the reader's reference as the last one, so the release seen below is the
        // reader's.
        g_object_unref(body);
        taken.wait_for(1);
    }
    EXPECT_FALSE(released);  // the reader has finished with it, but only the main loop lets it go
    drain_main_loop();
    EXPECT_TRUE(released);
    EXPECT_EQ(released_on, std::this_thread::get_id());
}

}  // namespace
}  // namespace tarvek::app
