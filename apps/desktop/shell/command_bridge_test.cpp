/*
 * Tests the check that decides whether a request may carry a command to the app. A table drives
 * the verdict for method and token alone, a second test covers the empty expected token, and a
 * third looks at the generated token. The last builds real request headers and asks a
 * CommandBridge, whose verdict also depends on the flag passed beside them.
 */
#include "apps/desktop/shell/command_bridge.h"

#include <gtest/gtest.h>

#include "core/testing/case_name.h"

namespace tarvek::app {
namespace {

constexpr const char* token = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

struct JudgeCase {
    const char* name;
    const char* method;
    const char* token;
    BridgeVerdict verdict;
};

class JudgeBridgeRequest : public ::testing::TestWithParam<JudgeCase> {};

TEST_P(JudgeBridgeRequest, AcceptsOnlyAPostWithTheToken) {
    EXPECT_EQ(judge_bridge_request(GetParam().method, GetParam().token, token), GetParam().verdict);
}

// Each refused token departs from the expected one in one respect: absent, empty, last character
// changed, one character short, one too many, or other letter case. The rows with another method
// carry the right token, so the method alone explains their verdict.
const JudgeCase judge_cases[] = {
    {"PostWithTheToken", "POST", token, BridgeVerdict::accept},
    {"NoToken", "POST", nullptr, BridgeVerdict::refuse},
    {"EmptyToken", "POST", "", BridgeVerdict::refuse},
    {"OtherToken", "POST", "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdee", BridgeVerdict::refuse},
    {"TokenPrefix", "POST", "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcde", BridgeVerdict::refuse},
    {"TokenAndMore", "POST", "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef0", BridgeVerdict::refuse},
    {"UpperCaseToken", "POST", "0123456789ABCDEF0123456789abcdef0123456789abcdef0123456789abcdef", BridgeVerdict::refuse},
    {"GetWithTheToken", "GET", token, BridgeVerdict::wrong_method},
    {"PutWithTheToken", "PUT", token, BridgeVerdict::wrong_method},
    {"LowerCasePost", "post", token, BridgeVerdict::wrong_method},
    {"NoMethod", nullptr, token, BridgeVerdict::wrong_method},
};

INSTANTIATE_TEST_SUITE_P(All, JudgeBridgeRequest, ::testing::ValuesIn(judge_cases),
                         core::testing::case_name);

// Two empty strings are equal, so a bare comparison would accept this request.
TEST(JudgeBridgeRequest, AnEmptyExpectedTokenAdmitsNothing) {
    EXPECT_EQ(judge_bridge_request("POST", "", ""), BridgeVerdict::refuse);
}

TEST(NewBridgeToken, IsFreshHexOfThirtyTwoBytes) {
    const std::string first = new_bridge_token();
    EXPECT_EQ(first.size(), 64u);
    EXPECT_EQ(first.find_first_not_of("0123456789abcdef"), std::string::npos) << first;
    // A constant string could pass the two checks above; a second call has to give something else.
    EXPECT_NE(new_bridge_token(), first);
}

TEST(CommandBridge, AdmitsOnlyTheTokenFromTheAppPage) {
    const std::string token(64, 'a');
    // The handler does nothing because admit is called directly and no command is run.
    CommandBridge bridge([](backend::CommandRequest) {}, token);
    SoupMessageHeaders* with_token = soup_message_headers_new(SOUP_MESSAGE_HEADERS_REQUEST);
    soup_message_headers_append(with_token, bridge_token_header, token.c_str());
    SoupMessageHeaders* without = soup_message_headers_new(SOUP_MESSAGE_HEADERS_REQUEST);
    soup_message_headers_append(without, "Content-Type", "text/plain;charset=UTF-8");

    EXPECT_EQ(bridge.admit("POST", with_token, true), BridgeVerdict::accept);
    EXPECT_EQ(bridge.admit("POST", with_token, false), BridgeVerdict::refuse);
    EXPECT_EQ(bridge.admit("POST", without, true), BridgeVerdict::refuse);
    EXPECT_EQ(bridge.admit("POST", nullptr, true), BridgeVerdict::refuse);
    EXPECT_EQ(bridge.admit("GET", with_token, true), BridgeVerdict::wrong_method);
    soup_message_headers_unref(with_token);
    soup_message_headers_unref(without);
}

}  // namespace
}  // namespace tarvek::app
