/*
 * Table tests for matching CSV headers to the parts of a login. One table feeds single headers to
 * csv_header_role, the other feeds whole header rows to assign_csv_columns and compares the column
 * indexes it returns. Each row of a table runs as a test of its own, named after the row.
 */
#include "core/importers/kaspersky/csv_columns.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace tarvek::core {
namespace {

struct RoleCase {
    std::string_view name;
    // GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the
    // struct's raw bytes.
    friend void PrintTo(const RoleCase& c, std::ostream* os) { *os << c.name; }
    std::string_view header;
    std::optional<CsvRole> expected;
};

class CsvHeaderRole : public ::testing::TestWithParam<RoleCase> {};

TEST_P(CsvHeaderRole, MatchesTheFirstRowOfTheTable) {
    EXPECT_EQ(csv_header_role(GetParam().header), GetParam().expected);
}

// Rows that differ by a blank pin down how a header is matched: "username " is no longer an exact
// match but still contains "name", so it becomes a title, while " login" gets no role at all.
// "USUÁRIO" needs lower-casing beyond ASCII.
const RoleCase role_cases[] = {
    {"website_name", "Website name", CsvRole::title},
    {"name", "name", CsvRole::title},
    {"title_upper", "TITLE", CsvRole::title},
    {"nome", "Nome", CsvRole::title},
    {"url", "URL", CsvRole::address},
    {"website_url", "Website URL", CsvRole::address},
    {"link", "Link", CsvRole::address},
    {"username_any_case", "UserName", CsvRole::username},
    {"login", "Login", CsvRole::username},
    {"login_name", "Login Name", CsvRole::username},
    {"usuario", "Usuário", CsvRole::username},
    {"usuario_upper", "USUÁRIO", CsvRole::username},
    {"usuario_inside", "nome de usuário", CsvRole::username},
    {"login_with_blank_is_not_exact", " login", std::nullopt},
    {"username_with_blank_is_a_title", "username ", CsvRole::title},
    {"password_with_blank", " password", CsvRole::password},
    {"senha", "Senha", CsvRole::password},
    {"comment", "Comment", CsvRole::notes},
    {"notas", "Notas", CsvRole::notes},
    {"notes", "NOTES", CsvRole::notes},
    // The first matching row decides: "name" beats "password".
    {"password_name_is_a_title", "Password name", CsvRole::title},
    {"url_beats_password", "password url", CsvRole::address},
    {"unknown", "E-mail", std::nullopt},
    {"empty", "", std::nullopt},
};

// GoogleTest needs these names to be unique and made of letters, digits and underscores, so new
// rows must keep to that.
INSTANTIATE_TEST_SUITE_P(All, CsvHeaderRole, ::testing::ValuesIn(role_cases),
                         [](const auto& info) { return std::string(info.param.name); });

struct ColumnsCase {
    std::string_view name;
    friend void PrintTo(const ColumnsCase& c, std::ostream* os) { *os << c.name; }
    std::vector<std::string> headers;
    CsvColumns expected;
};

class AssignCsvColumns : public ::testing::TestWithParam<ColumnsCase> {};

TEST_P(AssignCsvColumns, GivesEachRoleItsFirstColumn) {
    const CsvColumns got = assign_csv_columns(GetParam().headers);
    const CsvColumns& want = GetParam().expected;
    // CsvColumns has no equality operator; comparing member by member also shows which role is
    // off.
    EXPECT_EQ(got.title, want.title);
    EXPECT_EQ(got.address, want.address);
    EXPECT_EQ(got.username, want.username);
    EXPECT_EQ(got.password, want.password);
    EXPECT_EQ(got.notes, want.notes);
}

// Expected indexes stand in member order: title, address, username, password, notes. In
// "duplicates_keep_the_first", Senha at 0 takes the password and Name at 1 the title, so Password
// at 2 and Title at 3 change nothing.
const ColumnsCase columns_cases[] = {
    {"english", {"name", "url", "username", "password", "comment"}, {0, 1, 2, 3, 4}},
    {"portuguese", {"Nome", "URL", "Usuário", "Senha", "Notas"}, {0, 1, 2, 3, 4}},
    {"reordered", {"Password", "Login", "Website URL", "Website name"}, {3, 2, 1, 0, std::nullopt}},
    {"duplicates_keep_the_first", {"Senha", "Name", "Password", "Title"}, {1, std::nullopt, std::nullopt, 0, std::nullopt}},
    // A second title header is ignored and never tried as a password, though it contains one.
    {"ignored_header_not_tried_later", {"name", "name password"}, {0, std::nullopt, std::nullopt, std::nullopt, std::nullopt}},
    {"none", {"a", "b"}, {}},
    {"empty_header_row", {}, {}},
};

INSTANTIATE_TEST_SUITE_P(All, AssignCsvColumns, ::testing::ValuesIn(columns_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarvek::core
