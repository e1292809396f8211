#include "core/importers/kaspersky/kaspersky_text_lines.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace tarvek::core {
namespace {

std::vector<std::string> lines_of(std::string_view text) {
    std::vector<std::string> lines;
    for_each_kaspersky_line(text, [&](std::string_view line) { lines.emplace_back(line); });
    return lines;
}

struct SplitCase {
    std::string_view name;
    friend void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }
    std::string_view text;
    std::vector<std::string> expected;
};

class KasperskyLines : public ::testing::TestWithParam<SplitCase> {};

TEST_P(KasperskyLines, SplitsAndTrims) { EXPECT_EQ(lines_of(GetParam().text), GetParam().expected); }

const SplitCase split_cases[] = {
    {"empty", "", {}},
    {"final_lf_adds_no_line", "a\nb\n", {"a", "b"}},
    {"crlf", "a\r\nb\r\n", {"a", "b"}},
    {"lone_cr_stays_inside", "a\rb\n", {"a\rb"}},
    {"blank_lines_kept_empty", "\n \n", {"", ""}},
    {"trimmed", "  Login: x \t\n", {"Login: x"}},
};

INSTANTIATE_TEST_SUITE_P(All, KasperskyLines, ::testing::ValuesIn(split_cases),
                         [](const auto& info) { return std::string(info.param.name); });

struct SectionCase {
    std::string_view name;
    friend void PrintTo(const SectionCase& c, std::ostream* os) { *os << c.name; }
    std::string_view line;
    std::optional<KasperskySection> expected;
};

class KasperskySectionHeader : public ::testing::TestWithParam<SectionCase> {};

TEST_P(KasperskySectionHeader, RecognisesWholeLines) {
    EXPECT_EQ(kaspersky_section_header(GetParam().line), GetParam().expected);
}

const SectionCase section_cases[] = {
    {"websites", "Websites", KasperskySection::websites},
    {"applications_upper", "APPLICATIONS", KasperskySection::applications},
    {"bank_cards", "Bank cards", KasperskySection::cards},
    {"credit_cards", "CREDIT CARDS", KasperskySection::cards},
    {"addresses", "addresses", KasperskySection::addresses},
    {"notes", "NoTeS", KasperskySection::notes},
    {"part_of_a_line", "Websites list", std::nullopt},
    {"only_a_to_z_folded", "WEBSİTES", std::nullopt},
    {"double_blank", "bank  cards", std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(All, KasperskySectionHeader, ::testing::ValuesIn(section_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// The field a line sets, read back by name, so each row names what it expects.
std::string field_text(const KasperskyEntry& e, std::string_view field) {
    const auto opt = [](const std::optional<std::string>& v) { return v ? "=" + *v : std::string("<absent>"); };
    if (field == "name") return e.name;
    if (field == "url") return e.url;
    if (field == "login") return e.login;
    if (field == "password") return e.password;
    if (field == "comment") return e.comment;
    if (field == "totp") return opt(e.totp);
    if (field == "cardholder") return e.cardholder;
    if (field == "card_number") return e.card_number;
    if (field == "month") return e.month;
    if (field == "year") return e.year;
    if (field == "cvv") return e.cvv;
    if (field == "pin") return opt(e.pin);
    if (field == "recipient") return e.recipient;
    if (field == "street") return e.street;
    if (field == "number") return e.number;
    if (field == "complement") return opt(e.complement);
    if (field == "district") return e.district;
    if (field == "city") return e.city;
    if (field == "state") return e.state;
    if (field == "zip") return e.zip;
    if (field == "country") return e.country;
    if (field == "phone") return opt(e.phone);
    ADD_FAILURE() << "unknown field " << field;
    return {};
}

struct KeyCase {
    std::string_view name;
    friend void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }
    std::string_view line;
    std::string_view field;
    std::string expected;
};

class KasperskyKeyLine : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KasperskyKeyLine, SetsItsField) {
    KasperskyEntry entry;
    EXPECT_TRUE(apply_kaspersky_key_line(GetParam().line, entry));
    EXPECT_EQ(field_text(entry, GetParam().field), GetParam().expected);
}

const KeyCase key_cases[] = {
    {"website_name", "Website name: Mail", "name", "Mail"},
    {"application", "Application: Chat", "name", "Chat"},
    {"card_name", "Card name: Visa", "name", "Visa"},
    {"name", "Name: Home", "name", "Home"},
    {"website_url", "Website URL: https://m.example", "url", "https://m.example"},
    {"login", "Login: ana", "login", "ana"},
    {"login_name", "Login name: ana", "login", "ana"},
    {"password", "Password: p: w", "password", "p: w"},
    {"comment", "Comment: hello", "comment", "hello"},
    {"text", "Text: body", "comment", "body"},
    {"one_time_password_as_written", "One-time password: abc def", "totp", "=abc def"},
    {"secret_key", "Secret key: jbswy3dp", "totp", "=jbswy3dp"},
    {"cardholder", "Cardholder: Ana", "cardholder", "Ana"},
    {"cardholder_name", "Cardholder name: Ana", "cardholder", "Ana"},
    {"card_number", "Card number: 4111", "card_number", "4111"},
    {"cvc_cvv", "CVC/CVV: 123", "cvv", "123"},
    {"cvv", "CVV: 321", "cvv", "321"},
    {"pin", "PIN: 0000", "pin", "=0000"},
    {"recipient", "Recipient: Ana", "recipient", "Ana"},
    {"street", "Street: Rua A", "street", "Rua A"},
    {"street_address", "Street address: Rua B", "street", "Rua B"},
    {"building", "Building: 12", "number", "12"},
    {"house", "House: 7", "number", "7"},
    {"apartment", "Apartment: 101", "complement", "=101"},
    {"flat", "Flat: 2B", "complement", "=2B"},
    {"district", "District: Centro", "district", "Centro"},
    {"city", "City: Recife", "city", "Recife"},
    {"state", "State: PE", "state", "PE"},
    {"zip_code", "Zip code: 50000-000", "zip", "50000-000"},
    {"postal_code", "Postal code: 1000", "zip", "1000"},
    {"country", "Country: Portugal", "country", "Portugal"},
    {"phone", "Phone: +55 81", "phone", "=+55 81"},
    {"value_trimmed", "City:  \u00a0Olinda\u3000", "city", "Olinda"},
    {"valid_thru_two_digit_year", "Valid thru: 09/28", "year", "2028"},
};

INSTANTIATE_TEST_SUITE_P(All, KasperskyKeyLine, ::testing::ValuesIn(key_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(KasperskyKeyLine, IgnoresUnknownAndCaseChangedKeys) {
    for (std::string_view line : {"login: ana", "Login:ana", "Login:", "Username: ana", "Notes here"}) {
        KasperskyEntry entry;
        EXPECT_FALSE(apply_kaspersky_key_line(line, entry)) << line;
        EXPECT_EQ(entry.login, "");
    }
}

struct ValidThruCase {
    std::string_view name;
    friend void PrintTo(const ValidThruCase& c, std::ostream* os) { *os << c.name; }
    std::string_view line;
    std::string month;
    std::string year;
};

class KasperskyValidThru : public ::testing::TestWithParam<ValidThruCase> {};

TEST_P(KasperskyValidThru, SplitsMonthAndYear) {
    KasperskyEntry entry;
    entry.month = "old-month";
    entry.year = "old-year";
    apply_kaspersky_key_line(GetParam().line, entry);
    EXPECT_EQ(entry.month, GetParam().month);
    EXPECT_EQ(entry.year, GetParam().year);
}

const ValidThruCase valid_thru_cases[] = {
    {"two_digit_year", "Valid thru: 09/28", "09", "2028"},
    {"four_digit_year", "Valid thru: 09/2028", "09", "2028"},
    {"blanks_around_slash", "Valid thru: 12 / 27", "12", "2027"},
    {"one_digit_parts", "Valid thru: 1/5", "1", "5"},
    {"three_digit_year_as_written", "Valid thru: 1/202", "1", "202"},
    {"no_slash_changes_nothing", "Valid thru: 0928", "old-month", "old-year"},
    {"two_slashes_change_nothing", "Valid thru: 1/2/3", "old-month", "old-year"},
    {"empty_parts", "Valid thru: /", "", ""},
};

INSTANTIATE_TEST_SUITE_P(All, KasperskyValidThru, ::testing::ValuesIn(valid_thru_cases),
                         [](const auto& info) { return std::string(info.param.name); });

struct TotpCase {
    std::string_view name;
    friend void PrintTo(const TotpCase& c, std::ostream* os) { *os << c.name; }
    std::vector<std::string_view> lines;
    std::optional<std::string> expected;
};

class KasperskyTotpPrecedence : public ::testing::TestWithParam<TotpCase> {};

TEST_P(KasperskyTotpPrecedence, KeepsTheRightSecret) {
    KasperskyEntry entry;
    for (const auto line : GetParam().lines) apply_kaspersky_key_line(line, entry);
    EXPECT_EQ(entry.totp, GetParam().expected);
}

const TotpCase totp_cases[] = {
    {"from_comment_upper_cased", {"Comment: secret=jbswy3dpehpk3pxp&a=b"}, "JBSWY3DPEHPK3PXP"},
    {"short_comment_secret_none", {"Comment: secret=abc"}, std::nullopt},
    {"earlier_key_line_wins", {"Secret key: mine", "Comment: secret=jbswy3dpehpk3pxp"}, "mine"},
    {"later_key_line_replaces", {"Comment: secret=jbswy3dpehpk3pxp", "One-time password: mine"}, "mine"},
    {"second_comment_does_not_replace", {"Comment: secret=aaaaaaaaaa", "Comment: secret=bbbbbbbbbb"}, "AAAAAAAAAA"},
    {"text_key_gives_no_secret", {"Text: secret=jbswy3dpehpk3pxp"}, std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(All, KasperskyTotpPrecedence, ::testing::ValuesIn(totp_cases),
                         [](const auto& info) { return std::string(info.param.name); });

struct LineCase {
    std::string_view name;
    friend void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }
    std::string_view line;
    bool ends_entry;
    KasperskySection section_after;
    std::string login_after;
};

class ReadKasperskyLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(ReadKasperskyLine, AppliesTheFirstRule) {
    KasperskySection section = KasperskySection::websites;
    KasperskyEntry entry;
    entry.login = "kept";
    EXPECT_EQ(read_kaspersky_line(GetParam().line, section, entry), GetParam().ends_entry);
    EXPECT_EQ(section, GetParam().section_after);
    EXPECT_EQ(entry.login, GetParam().login_after);
}

const LineCase line_cases[] = {
    {"three_dashes_end", "---", true, KasperskySection::websites, "kept"},
    {"four_dashes_ignored", "----", false, KasperskySection::websites, "kept"},
    {"four_equals_end", "====", true, KasperskySection::websites, "kept"},
    {"equals_with_section_name_keep_section", "==== Notes ====", true, KasperskySection::websites, "kept"},
    {"short_line_ignored", "Nota", false, KasperskySection::websites, "kept"},
    {"header_sets_section_keeps_entry", "NOTES", false, KasperskySection::notes, "kept"},
    {"key_line", "Login: ana", false, KasperskySection::websites, "ana"},
    {"other_line_ignored", "Something else", false, KasperskySection::websites, "kept"},
};

INSTANTIATE_TEST_SUITE_P(All, ReadKasperskyLine, ::testing::ValuesIn(line_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(KasperskyEntry, ResetRestoresTheDefaults) {
    KasperskyEntry entry;
    entry.name = "n";
    entry.totp = "t";
    entry.country = "Chile";
    entry.phone = "1";
    reset_kaspersky_entry(entry);
    EXPECT_EQ(entry.name, "");
    EXPECT_EQ(entry.totp, std::nullopt);
    EXPECT_EQ(entry.phone, std::nullopt);
    EXPECT_EQ(entry.country, "Brasil");
}

}  // namespace
}  // namespace tarvek::core
