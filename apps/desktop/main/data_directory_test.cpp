/*
 * Checks the order in which the data directory is chosen, with a map in place of the environment
 * and a fixed value in place of the password database, so the outcome does not depend on the user
 * who runs the tests. Each row holds both inputs and the expected path, or nullopt where no
 * directory should be found.
 */
#include "apps/desktop/main/data_directory.h"

#include <gtest/gtest.h>

#include <map>

#include "core/testing/case_name.h"

namespace tarvek::app {
namespace {

struct Case {
    std::string_view name;
    std::map<std::string, std::string> environment;
    std::optional<std::string> database_home;
    std::optional<std::string> expected;
};

class DataDirectory : public ::testing::TestWithParam<Case> {};

TEST_P(DataDirectory, FollowsXdgThenHomeThenPasswordDatabase) {
    const auto& row = GetParam();
    const auto found = find_data_directory(
        [&](const char* name) -> std::optional<std::string> {
            auto entry = row.environment.find(name);
            if (entry == row.environment.end()) return std::nullopt;
            return entry->second;
        },
        [&] { return row.database_home; });
    if (!row.expected) {
        // The streamed *found is evaluated only when the check fails, which is just when there is
        // a value to show.
        EXPECT_FALSE(found.has_value()) << *found;
    } else {
        // ASSERT leaves the test at once, so the next line does not dereference an empty optional.
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(found->string(), *row.expected);
    }
}

// The program folder follows XDG_DATA_HOME directly, but a home gets .local/share in between. In
// EmptyDatabaseHome the relative "x" is refused, HOME is unset and the empty database home is
// refused too, so nothing is left.
const Case cases[] = {
    {"XdgDataHome", {{"XDG_DATA_HOME", "/data"}, {"HOME", "/home/ana"}}, "/home/db", "/data/tarvek/passwords"},
    {"RelativeXdgFallsBackToHome", {{"XDG_DATA_HOME", "data"}, {"HOME", "/home/ana"}}, std::nullopt,
     "/home/ana/.local/share/tarvek/passwords"},
    {"EmptyXdgFallsBackToHome", {{"XDG_DATA_HOME", ""}, {"HOME", "/home/ana"}}, std::nullopt,
     "/home/ana/.local/share/tarvek/passwords"},
    {"Home", {{"HOME", "/home/ana"}}, "/home/db", "/home/ana/.local/share/tarvek/passwords"},
    {"NoHomeUsesPasswordDatabase", {}, "/home/db", "/home/db/.local/share/tarvek/passwords"},
    {"EmptyHomeUsesPasswordDatabase", {{"HOME", ""}}, "/home/db", "/home/db/.local/share/tarvek/passwords"},
    {"RelativeHomeUsesPasswordDatabase", {{"HOME", "ana"}}, "/home/db", "/home/db/.local/share/tarvek/passwords"},
    {"NoHomeAnywhere", {}, std::nullopt, std::nullopt},
    {"EmptyDatabaseHome", {{"XDG_DATA_HOME", "x"}}, "", std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(All, DataDirectory, ::testing::ValuesIn(cases),
                         core::testing::case_name);

}  // namespace
}  // namespace tarvek::app
