#include "core/json/json_readers.h"

#include <gtest/gtest.h>

#include <string>

namespace tarvek::core {
namespace {

// Every string value, however deep, is zeroed in place; keys are field names and stay.
TEST(WipeJsonStrings, ZerosNestedStringsAndKeepsKeys) {
    auto value = nlohmann::json::parse(R"({"password":"abc","items":[{"note":"xy"},["z",1,true,null]]})");
    wipe_json_strings(value);
    EXPECT_EQ(value["password"].get<std::string>(), std::string(3, '\0'));
    EXPECT_EQ(value["items"][0]["note"].get<std::string>(), std::string(2, '\0'));
    EXPECT_EQ(value["items"][1][0].get<std::string>(), std::string(1, '\0'));
    EXPECT_EQ(value["items"][1][1], 1);
    EXPECT_TRUE(value.contains("password"));
}

TEST(WipeJsonStrings, GuardWipesWhenItsScopeEnds) {
    auto value = nlohmann::json::parse(R"(["secret"])");
    {
        WipeJsonStrings wipe(value);
        EXPECT_EQ(value[0].get<std::string>(), "secret");
    }
    EXPECT_EQ(value[0].get<std::string>(), std::string(6, '\0'));
}

// The two readers name what they found alike; only the text reader says where.
TEST(JsonReaders, TypeErrorsNameWhatWasFound) {
    TextReader text(" [1]");
    EXPECT_EQ(json_error_text(text.type_error("a string")), "invalid type: sequence, expected a string at line 1 column 2");
    const auto parsed = nlohmann::json::parse("[1]");
    ValueReader value(parsed);
    EXPECT_EQ(json_error_text(value.type_error("a string")), "invalid type: sequence, expected a string");
}

}  // namespace
}  // namespace tarvek::core
