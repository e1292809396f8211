/*
 * Covers the two steps a bridge message goes through on the main thread. The name cases feed texts
 * straight to leading_command_name. The HandOver tests pass real script values to
 * hand_over_message and record whether the handler got a request or the responder got an answer.
 */
#include "apps/desktop/shell/bridge_message.h"

#include <gtest/gtest.h>

#include <optional>

#include "apps/desktop/request_text/request_limits.h"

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

// Each text with an empty result departs from the bridge's form in one way. A JSON parser would
// read the escaped name as vault_exists, but the scan meets the backslash before any quote and
// gives up. The reordered and spaced texts already fail at the prefix, and the unterminated one
// ends without a closing quote.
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
                         [](const auto& info) { return std::string(info.param.name); });

// The main thread's part: a message goes over as text, untouched; only its size and kind are judged.
class HandOver : public ::testing::Test {
protected:
    // Script values are created in a context, so each test gets its own.
    HandOver() : context_(jsc_context_new()) {}
    ~HandOver() override { g_object_unref(context_); }

    struct Outcome {
        // Declared first so it outlives the request, whose responder answers into it when destroyed.
        std::optional<backend::CommandAnswer> answer;
        std::optional<backend::CommandRequest> request;
    };

    // Gives up the caller's reference to the value, so a test passes a freshly created one and
    // must not use it afterwards.
    Outcome hand(JSCValue* value) {
        Outcome outcome;
        backend::Responder responder([&outcome](backend::CommandAnswer answer) { outcome.answer = std::move(answer); });
        hand_over_message(value, std::move(responder),
                          [&outcome](backend::CommandRequest request) { outcome.request.emplace(std::move(request)); });
        g_object_unref(value);
        return outcome;
    }

    JSCContext* context_;
};

TEST_F(HandOver, PassesTheTextUnreadWithTheLeadingName) {
    auto outcome = hand(jsc_value_new_string(context_, R"({"cmd":"save_vault","args":{"vault":{}}})"));
    ASSERT_TRUE(outcome.request);
    EXPECT_FALSE(outcome.answer);
    EXPECT_EQ(outcome.request->name, "save_vault");
    // The payload still holds the raw text here; the next line takes it out and shows that no byte
    // changed.
    EXPECT_TRUE(outcome.request->args.unread_message());
    EXPECT_EQ(outcome.request->args.release_message(), R"({"cmd":"save_vault","args":{"vault":{}}})");
}

TEST_F(HandOver, RefusesAValueThatIsNoText) {
    auto outcome = hand(jsc_value_new_number(context_, 7));
    EXPECT_FALSE(outcome.request);
    ASSERT_TRUE(outcome.answer);
    EXPECT_FALSE(outcome.answer->ok);
    EXPECT_EQ(outcome.answer->text, invalid_bridge_message_text);
}

TEST_F(HandOver, RefusesATextOverTheLimitWithoutReadingIt) {
    // The filler alone equals the limit, so the 40 bytes of JSON around it push the text over.
    const std::string large = R"({"cmd":"save_vault","args":{"vault":")" + std::string(backend::max_request_bytes, 'a') + "\"}}";
    auto outcome = hand(jsc_value_new_string(context_, large.c_str()));
    EXPECT_FALSE(outcome.request);
    ASSERT_TRUE(outcome.answer);
    EXPECT_EQ(outcome.answer->text, backend::request_too_large_text());
}

}  // namespace
}  // namespace tarvek::app
