#include "apps/desktop/shell/bridge_message.h"

#include <gtest/gtest.h>

namespace tarvek::app {
namespace {

struct Case {
    std::string_view name;
    std::string_view text;
    bool ok;
    std::string_view command;
    std::string_view args;
};

class BridgeMessages : public ::testing::TestWithParam<Case> {};

TEST_P(BridgeMessages, NameAndArgumentsOrRefusal) {
    const auto& row = GetParam();
    const auto message = parse_bridge_message(row.text);
    ASSERT_EQ(message.has_value(), row.ok);
    if (!row.ok) {
        EXPECT_FALSE(message.error().empty());
        return;
    }
    EXPECT_EQ(message->name, row.command);
    EXPECT_EQ(message->args, nlohmann::json::parse(row.args));
}

const Case cases[] = {
    {"WithArguments", R"({"cmd":"unlock_vault","args":{"masterPassword":"x"}})", true, "unlock_vault",
     R"({"masterPassword":"x"})"},
    {"NoArguments", R"({"cmd":"vault_exists"})", true, "vault_exists", "{}"},
    // Arguments that are not an object still reach the dispatcher, which names the missing argument.
    {"ArgumentsNotAnObject", R"({"cmd":"save_vault","args":[1]})", true, "save_vault", "[1]"},
    {"NameNotText", R"({"cmd":7})", false, "", ""},
    {"NoName", R"({"args":{}})", false, "", ""},
    {"NotAnObject", R"(["vault_exists"])", false, "", ""},
    {"NotJson", "vault_exists", false, "", ""},
};

INSTANTIATE_TEST_SUITE_P(All, BridgeMessages, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarvek::app
