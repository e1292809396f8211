#include "core/importers/kaspersky/kaspersky_text_lines.h"

#include <gtest/gtest.h>

#include <initializer_list>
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

TEST_P(KasperskyLines, SplitsAtLineBreaks) { EXPECT_EQ(lines_of(GetParam().text), GetParam().expected); }

const SplitCase split_cases[] = {
    {"empty", "", {}},
    {"final_lf_adds_no_line", "a\nb\n", {"a", "b"}},
    {"crlf", "a\r\nb\r\n", {"a", "b"}},
    {"lone_cr_stays_inside", "a\rb\n", {"a\rb"}},
    {"only_the_cr_before_lf_is_a_break", "a\r\r\nb\r", {"a\r", "b\r"}},
    {"blank_lines_kept_as_written", "\n \n", {"", " "}},
    {"blanks_kept", "  Login: x \t\n", {"  Login: x \t"}},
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

// The state after reading the lines, with the open value closed as at a hand-over.
KasperskyTextState read_lines(std::initializer_list<std::string_view> lines) {
    KasperskyTextState state;
    for (const auto line : lines) read_kaspersky_line(line, state);
    close_kaspersky_value(state);
    return state;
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
    EXPECT_EQ(field_text(read_lines({GetParam().line}).entry, GetParam().field), GetParam().expected);
}

const KeyCase key_cases[] = {
    {"website_name", "Website name: Mail", "name", "Mail"},
    {"account_name", "Account name: Steam", "name", "Steam"},
    {"application", "Application: Chat", "name", "Chat"},
    {"card_name", "Card name: Visa", "name", "Visa"},
    {"name", "Name: Home", "name", "Home"},
    {"website_url", "Website URL: https://m.example", "url", "https://m.example"},
    {"login", "Login: ana", "login", "ana"},
    {"login_name", "Login name: ana", "login", "ana"},
    {"password", "Password: p: w", "password", "p: w"},
    {"comment", "Comment: hello", "comment", "hello"},
    {"text", "Text: body", "comment", "body"},
    {"comment_value_trimmed", " Comment: \u00a0hello \t", "comment", "hello"},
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
    for (std::string_view line :
         {"login: ana", "Login:ana", "Login:", "Username: ana", "Notes here", "Comment:ana", "Text:ana", "comment: ana"}) {
        KasperskyTextState state;
        EXPECT_FALSE(read_kaspersky_line(line, state)) << line;
        EXPECT_EQ(state.entry.login, "") << line;
        EXPECT_EQ(state.entry.comment, "") << line;
        EXPECT_EQ(state.open, KasperskyOpenValue::none) << line;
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
    KasperskyTextState state;
    state.entry.month = "old-month";
    state.entry.year = "old-year";
    read_kaspersky_line(GetParam().line, state);
    EXPECT_EQ(state.entry.month, GetParam().month);
    EXPECT_EQ(state.entry.year, GetParam().year);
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
    KasperskyTextState state;
    for (const auto line : GetParam().lines) read_kaspersky_line(line, state);
    close_kaspersky_value(state);
    EXPECT_EQ(state.entry.totp, GetParam().expected);
}

const TotpCase totp_cases[] = {
    {"from_comment_upper_cased", {"Comment: secret=jbswy3dpehpk3pxp&a=b"}, "JBSWY3DPEHPK3PXP"},
    {"short_comment_secret_none", {"Comment: secret=abc"}, std::nullopt},
    {"earlier_key_line_wins", {"Secret key: mine", "Comment: secret=jbswy3dpehpk3pxp"}, "mine"},
    // After a comment every line is comment text, a key line too.
    {"key_line_after_comment_is_comment_text", {"Comment: secret=jbswy3dpehpk3pxp", "One-time password: mine"},
     "JBSWY3DPEHPK3PXP"},
    {"first_secret_of_the_comment", {"Comment: secret=aaaaaaaaaa", "Comment: secret=bbbbbbbbbb"}, "AAAAAAAAAA"},
    {"secret_on_a_later_comment_line", {"Comment: codes", "", "otpauth://totp/x?secret=jbswy3dpehpk3pxp&a=b"},
     "JBSWY3DPEHPK3PXP"},
    {"secret_after_an_empty_comment_key", {"Comment:", "secret=jbswy3dpehpk3pxp"}, "JBSWY3DPEHPK3PXP"},
    {"secret_cut_at_the_line_end", {"Comment: secret=abcd", "efghijkl"}, std::nullopt},
    {"text_key_gives_no_secret", {"Text: secret=jbswy3dpehpk3pxp"}, std::nullopt},
    {"text_after_comment_is_comment_text", {"Comment: a", "Text: secret=jbswy3dpehpk3pxp"}, "JBSWY3DPEHPK3PXP"},
};

INSTANTIATE_TEST_SUITE_P(All, KasperskyTotpPrecedence, ::testing::ValuesIn(totp_cases),
                         [](const auto& info) { return std::string(info.param.name); });

struct LineCase {
    std::string_view name;
    friend void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }
    KasperskyOpenValue open_before;
    std::string_view line;
    bool ends_entry;
    KasperskySection section_after;
    std::string login_after;
    std::string comment_after;  // before the value is closed
    KasperskyOpenValue open_after;
};

class ReadKasperskyLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(ReadKasperskyLine, AppliesTheFirstRule) {
    KasperskyTextState state;
    state.section = KasperskySection::websites;
    state.entry.login = "kept";
    state.open = GetParam().open_before;
    if (state.open != KasperskyOpenValue::none) state.entry.comment = "first";
    EXPECT_EQ(read_kaspersky_line(GetParam().line, state), GetParam().ends_entry);
    EXPECT_EQ(state.section, GetParam().section_after);
    EXPECT_EQ(state.entry.login, GetParam().login_after);
    EXPECT_EQ(state.entry.comment, GetParam().comment_after);
    EXPECT_EQ(state.open, GetParam().open_after);
}

constexpr auto closed = KasperskyOpenValue::none;
constexpr auto comment = KasperskyOpenValue::comment;
constexpr auto note_text = KasperskyOpenValue::note_text;
constexpr auto websites = KasperskySection::websites;

const LineCase line_cases[] = {
    {"three_dashes_end", closed, "---", true, websites, "kept", "", closed},
    {"four_dashes_ignored", closed, "----", false, websites, "kept", "", closed},
    {"four_equals_end", closed, "====", true, websites, "kept", "", closed},
    {"equals_with_section_name_keep_section", closed, "==== Notes ====", true, websites, "kept", "", closed},
    {"short_line_ignored", closed, "Nota", false, websites, "kept", "", closed},
    {"header_sets_section_keeps_entry", closed, "NOTES", false, KasperskySection::notes, "kept", "", closed},
    {"key_line", closed, "Login: ana", false, websites, "ana", "", closed},
    {"other_line_ignored", closed, "Something else", false, websites, "kept", "", closed},
    {"comment_opens_with_the_rest_as_written", closed, "  Comment:  hi \t", false, websites, "kept", " hi \t", comment},
    {"empty_comment_key_opens", closed, "Comment:", false, websites, "kept", "", comment},
    {"empty_comment_key_with_blank_opens", closed, "Comment: \r", false, websites, "kept", " \r", comment},
    {"empty_text_key_opens", closed, "\tText:", false, websites, "kept", "", note_text},
    {"open_value_takes_a_key_line", comment, "Login: ana", false, websites, "kept", "first\nLogin: ana", comment},
    {"open_value_takes_a_header", note_text, " Notes", false, websites, "kept", "first\n Notes", note_text},
    {"open_value_takes_a_short_line_as_written", comment, " ok ", false, websites, "kept", "first\n ok ", comment},
    {"open_value_takes_a_blank_line", comment, "", false, websites, "kept", "first\n", comment},
    {"open_value_ends_at_dashes", comment, " --- ", true, websites, "kept", "first", comment},
    {"open_value_ends_at_equals", note_text, "==== Bank cards", true, websites, "kept", "first", note_text},
};

INSTANTIATE_TEST_SUITE_P(All, ReadKasperskyLine, ::testing::ValuesIn(line_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CloseKasperskyValue, TrimsTheEndsOnly) {
    KasperskyTextState state;
    state.open = KasperskyOpenValue::note_text;
    state.entry.comment = "\u00a0 \n  line 1  \n\n\tline 3\r\n \n\n";
    close_kaspersky_value(state);
    EXPECT_EQ(state.entry.comment, "line 1  \n\n\tline 3");
    EXPECT_EQ(state.open, KasperskyOpenValue::none);
}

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
