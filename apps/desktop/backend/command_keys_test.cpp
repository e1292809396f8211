// The page's list of the backend's commands (ui/src/api/backend-commands.json) against the command
// table: names, order and argument keys. The page's own test checks its gateway against the same list.

#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "apps/desktop/backend/dispatch.h"

namespace tarvek::embedded {
extern const std::string_view backend_commands_json;
}

namespace tarvek::backend {
namespace {

// The table in the list's own layout, one command a line, for pasting into the file.
std::string table_as_list() {
    std::string text = "[\n";
    const auto commands = command_keys();
    for (std::size_t i = 0; i < commands.size(); ++i) {
        text += R"(  { "name": ")" + std::string(commands[i].name) + R"(", "args": [)";
        for (std::size_t k = 0; k < commands[i].args.size(); ++k) {
            if (k > 0) text += ", ";
            text += '"' + std::string(commands[i].args[k]) + '"';
        }
        text += i + 1 < commands.size() ? "] },\n" : "] }\n";
    }
    return text + "]\n";
}

TEST(CommandKeys, ThePageListMatchesTheTable) {
    const auto listed = nlohmann::json::parse(embedded::backend_commands_json);
    EXPECT_EQ(listed, nlohmann::json::parse(table_as_list()))
        << "apps/desktop/ui/src/api/backend-commands.json differs from the command table; the table says:\n"
        << table_as_list();
}

TEST(CommandKeys, NamesAreTheTableOrder) {
    const auto commands = command_keys();
    const auto names = command_names();
    ASSERT_EQ(commands.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(commands[i].name, names[i]);
}

}  // namespace
}  // namespace tarvek::backend
