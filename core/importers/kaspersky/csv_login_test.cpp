/*
 * Table test for turning one CSV record into a login. Each case hands a column layout and raw
 * fields to csv_login_from_record, which runs csv_login_view and then store_csv_login, so
 * trimming, default titles, skipped records, optional notes and the TOTP secret are all checked
 * through one call.
 */
#include "core/importers/kaspersky/csv_login.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace tarvek::core {
namespace {

// Columns of the header "name,url,username,password,comment".
const CsvColumns all_columns{0, 1, 2, 3, 4};
// Columns of the header "url,username,password": no title, no notes.
const CsvColumns without_title{std::nullopt, 0, 1, 2, std::nullopt};

struct Case {
    std::string_view name;
    friend void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
    CsvColumns columns;
    std::vector<std::string> fields;
    // Empty when the record must be skipped.
    std::optional<CsvLogin> expected;
};

class CsvLoginFromRecord : public ::testing::TestWithParam<Case> {};

TEST_P(CsvLoginFromRecord, AppliesTheRecordRules) {
    const auto got = csv_login_from_record(GetParam().fields, GetParam().columns);
    const auto& want = GetParam().expected;
    // This check has to be fatal: the lines below dereference got, which is undefined when it is
    // empty. When both are empty, the record was skipped as expected and there is nothing left to
    // compare.
    ASSERT_EQ(got.has_value(), want.has_value());
    if (!want) return;
    EXPECT_EQ(got->title, want->title);
    EXPECT_EQ(got->username, want->username);
    EXPECT_EQ(got->password, want->password);
    EXPECT_EQ(got->url, want->url);
    EXPECT_EQ(got->notes, want->notes);
    EXPECT_EQ(got->totp_secret, want->totp_secret);
}

// Fields follow the header order, with the address second, but CsvLogin lists url fourth, after
// username and password. A blank title drops the record only when there are no credentials: {"  ",
// "u", "", " ", "note"} trims to no title, user name or password and yields nothing, despite its
// address and note. A missing title field gets "Sem Título" instead, which is not blank, so even a
// record without fields is kept.
const Case cases[] = {
    {"full_record", all_columns, {"Mail", "https://m.example", "ana", "pw", "note"},
     CsvLogin{"Mail", "ana", "pw", "https://m.example", "note", std::nullopt}},
    {"values_trimmed", all_columns, {" Mail\t", " u ", " ana ", "\u00a0pw ", "  note\n"},
     CsvLogin{"Mail", "ana", "pw", "u", "note", std::nullopt}},
    {"no_title_column_even_all_empty", without_title, {"", "", ""},
     CsvLogin{"Sem Título", "", "", "", std::nullopt, std::nullopt}},
    {"short_record_missing_title_field", all_columns, {},
     CsvLogin{"Sem Título", "", "", "", std::nullopt, std::nullopt}},
    {"short_record_gets_empty_values", all_columns, {"Mail", "u"},
     CsvLogin{"Mail", "", "", "u", std::nullopt, std::nullopt}},
    {"fields_beyond_header_ignored", all_columns, {"Mail", "u", "ana", "pw", "n", "extra", "more"},
     CsvLogin{"Mail", "ana", "pw", "u", "n", std::nullopt}},
    {"blank_title_and_no_credentials_skipped", all_columns, {"  ", "u", "", " ", "note"}, std::nullopt},
    {"blank_title_takes_address", all_columns, {"", " u ", "ana", "", ""},
     CsvLogin{"u", "ana", "", "u", std::nullopt, std::nullopt}},
    {"blank_title_password_only", all_columns, {"", "", "", "pw", ""},
     CsvLogin{"Conta Importada", "", "pw", "", std::nullopt, std::nullopt}},
    {"blank_notes_are_absent", all_columns, {"Mail", "", "ana", "", " \n "},
     CsvLogin{"Mail", "ana", "", "", std::nullopt, std::nullopt}},
    {"notes_give_totp_secret", all_columns, {"Mail", "", "ana", "", "otpauth://totp/a?secret=jbakq3syrdoz7pza&x=1"},
     CsvLogin{"Mail", "ana", "", "", "otpauth://totp/a?secret=jbakq3syrdoz7pza&x=1", "JBFHX9CSUMMI2IFV"}},
    {"short_secret_gives_none", all_columns, {"Mail", "", "ana", "", "secret=abc"},
     CsvLogin{"Mail", "ana", "", "", "secret=abc", std::nullopt}},
};

INSTANTIATE_TEST_SUITE_P(All, CsvLoginFromRecord, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarvek::core
