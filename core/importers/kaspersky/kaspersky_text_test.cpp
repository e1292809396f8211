/*
 * Checks how a Kaspersky text export becomes vault items, from the smallest step to the whole:
 * cutting text into lines, recognising a section header, applying a line to the state, building an
 * item from an entry and parsing a full export into a vault. One KasperskyTextState carries the
 * section, the entry and the open value from line to line, and the line reader's result tells when
 * an entry ends. A comment is trimmed only when the open value is closed, so tests that need its
 * final form close it first. The table-driven suites pair a case struct with rows, and their
 * bodies run once per row.
 */
#include "core/importers/kaspersky/kaspersky_text.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

#include "core/importers/kaspersky/import_test_support.h"
#include "core/testing/case_name.h"
#include "core/testing/fake_random.h"

namespace tarvek::core {
namespace {

// ---- items as the tests expect them ----

using import_test::ExpectedItem;
using import_test::login;

// Rows that leave out notes expect an item with no notes at all, which is not the same as empty
// notes. The payload braces are filled by position, so a new or moved field in the payload type
// shifts the meaning of the rows below.
ExpectedItem card(std::string title, CreditCardPayload payload, std::optional<std::string> notes = std::nullopt) {
    return {std::move(title), ItemCategory::credit_card, std::move(payload), std::move(notes)};
}
ExpectedItem address(std::string title, AddressPayload payload, std::optional<std::string> notes = std::nullopt) {
    return {std::move(title), ItemCategory::address, std::move(payload), std::move(notes)};
}
// A note's text goes into the payload and its notes stay absent. For the other kinds the same
// entry field, comment, ends up in notes instead.
ExpectedItem note(std::string title, std::string content) {
    return {std::move(title), ItemCategory::secure_note, SecureNotePayload{std::move(content)}, std::nullopt};
}

// ---- lines ----

std::vector<std::string> lines_of(std::string_view text) {
    std::vector<std::string> lines;
    // Each line is copied into a string, so the result does not depend on the view staying valid
    // after the callback returns.
    for_each_kaspersky_line(text, [&](std::string_view line) { lines.emplace_back(line); });
    return lines;
}

struct SplitCase {
    std::string_view name;
    // GoogleTest finds this friend through the type of its argument and prints the row's name in a
    // failure, instead of the raw bytes of the struct.
    friend void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }
    std::string_view text;
    std::vector<std::string> expected;
};

// The leading :: is needed: inside tarvek::core a bare testing:: finds the project's own
// core::testing, as the FakeRandom calls further down do.
class KasperskyLines : public ::testing::TestWithParam<SplitCase> {};

TEST_P(KasperskyLines, SplitsAtLineBreaks) { EXPECT_EQ(lines_of(GetParam().text), GetParam().expected); }

// A break is an LF together with at most one CR right before it. So "a\r\r\nb\r" gives "a\r" and
// "b\r": the second CR goes with the LF, the first stays, and the last has no LF after it. An LF
// at the very end starts no further line, but blank lines before it count: "\n \n" gives "" and "
// ".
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
                         core::testing::case_name);

struct HeaderCase {
    std::string_view name;
    friend void PrintTo(const HeaderCase& c, std::ostream* os) { *os << c.name; }
    std::string_view line;
    // Empty means that the line is no header.
    std::optional<KasperskySection> expected;
};

class KasperskySectionHeader : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(KasperskySectionHeader, RecognisesWholeLines) {
    EXPECT_EQ(kaspersky_section_header(GetParam().line), GetParam().expected);
}

// The whole line has to match, with exactly one blank between words, and case is ignored for A to
// Z only, so the dotted capital İ does not pass for an i. Two spellings lead to the cards section.
// Blanks around a header are covered by mixed_export, through the line reader.
const HeaderCase header_cases[] = {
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

INSTANTIATE_TEST_SUITE_P(All, KasperskySectionHeader, ::testing::ValuesIn(header_cases),
                         core::testing::case_name);

// The field a line sets, read back by name, so each row names what it expects.
std::string field_text(const KasperskyEntry& e, std::string_view field) {
    // The "=" in front keeps a present but empty value ("=") apart from an absent one
    // ("<absent>"), which a plain string could not show.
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
    // A mistyped field name in a row must fail the test. Returning an empty string alone would let
    // a row that expects "" pass without checking anything.
    ADD_FAILURE() << "unknown field " << field;
    return {};
}

// The state after reading the lines, with the open value closed as at a hand-over.
KasperskyTextState read_lines(std::initializer_list<std::string_view> lines) {
    KasperskyTextState state;
    for (const auto line : lines) read_kaspersky_line(line, state);
    // Without this the comment would still hold the blanks around it: the reader stores the rest
    // of a "Comment:" line as written and leaves trimming to the close.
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

// Several keys may set one field: five of them set the name, and "Comment" and "Text" both fill
// comment. The value is everything after the key's own colon and blank, so "Password: p: w" gives
// "p: w". Trimming covers U+00A0 and U+3000 as well as plain blanks. A secret from a key line is
// kept as written, in lower case and with inner blanks, unlike one found in a comment, which is
// upper-cased.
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
                         core::testing::case_name);

// Keys, unlike section headers, are case-sensitive and need a blank after the colon before a
// value. "Comment:ana" therefore opens nothing, although a bare "Comment:" does. This plain test
// can share its suite name with the table above because the instantiated one runs as
// All/KasperskyKeyLine.
TEST(KasperskyKeyLine, IgnoresUnknownAndCaseChangedKeys) {
    for (std::string_view line :
         {"login: ana", "Login:ana", "Login:", "Username: ana", "Notes here", "Comment:ana", "Text:ana", "comment: ana"}) {
        // A fresh state per line keeps one line's effect from hiding or causing another's.
        KasperskyTextState state;
        // False says only that the line does not end the entry; key lines that do set a field
        // return it too. The checks below are what show that the line was ignored.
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
    // The old values tell a line that changes nothing from one that writes empty parts: "Valid
    // thru: 0928" leaves both as they are, while "Valid thru: /" overwrites both with "".
    state.entry.month = "old-month";
    state.entry.year = "old-year";
    read_kaspersky_line(GetParam().line, state);
    EXPECT_EQ(state.entry.month, GetParam().month);
    EXPECT_EQ(state.entry.year, GetParam().year);
}

// The value needs exactly one slash, and the parts on both sides are trimmed. A year of two digits
// gets "20" in front, so "12 / 27" becomes "12" and "2027". Any other length stays as written,
// such as "5" or "202", and a month of one digit is not padded.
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
                         core::testing::case_name);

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
    // The secret is looked at only after the close, when the comment has all of its lines.
    close_kaspersky_value(state);
    EXPECT_EQ(state.entry.totp, GetParam().expected);
}

// A secret in a comment is used only if no key line has set one before, and the first one in the
// comment wins. It ends at "&" or at the line end, is upper-cased, and is dropped when too short:
// "secret=abcd" followed by a line "efghijkl" yields nothing, since the four letters are not
// joined with the next line. Text opened by "Text:" is not searched, but a "Text:" line inside an
// open comment is comment text, so a secret there counts.
const TotpCase totp_cases[] = {
    {"from_comment_upper_cased", {"Comment: secret=jbakq3syrdoz7pza&a=b"}, "JBFHX9CSUMMI2IFV"},
    {"short_comment_secret_none", {"Comment: secret=abc"}, std::nullopt},
    {"earlier_key_line_wins", {"Secret key: mine", "Comment: secret=jbakq3syrdoz7pza"}, "mine"},
    // After a comment every line is comment text, a key line too.
    {"key_line_after_comment_is_comment_text", {"Comment: secret=jbakq3syrdoz7pza", "One-time password: mine"},
     "JBFHX9CSUMMI2IFV"},
    {"first_secret_of_the_comment", {"Comment: secret=aaaaaaaaaa", "Comment: secret=bbbbbbbbbb"}, "AAAAAAAAAA"},
    {"secret_on_a_later_comment_line", {"Comment: codes", "", "otpauth://totp/x?secret=jbakq3syrdoz7pza&a=b"},
     "JBFHX9CSUMMI2IFV"},
    {"secret_after_an_empty_comment_key", {"Comment:", "secret=jbakq3syrdoz7pza"}, "JBFHX9CSUMMI2IFV"},
    {"secret_cut_at_the_line_end", {"Comment: secret=abcd", "efghijkl"}, std::nullopt},
    {"text_key_gives_no_secret", {"Text: secret=jbakq3syrdoz7pza"}, std::nullopt},
    {"text_after_comment_is_comment_text", {"Comment: a", "Text: secret=jbakq3syrdoz7pza"}, "JBFHX9CSUMMI2IFV"},
};

INSTANTIATE_TEST_SUITE_P(All, KasperskyTotpPrecedence, ::testing::ValuesIn(totp_cases),
                         core::testing::case_name);

struct LineCase {
    std::string_view name;
    friend void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }
    KasperskyOpenValue open_before;
    std::string_view line;
    // The expected result of read_kaspersky_line: true when the line is a separator and the caller
    // has to finish the entry.
    bool ends_entry;
    KasperskySection section_after;
    std::string login_after;
    std::string comment_after;  // before the value is closed
    KasperskyOpenValue open_after;
};

class ReadKasperskyLine : public ::testing::TestWithParam<LineCase> {};

// The order of the rules matters. A separator ends the entry even inside an open value; otherwise
// an open value takes the line, whatever it looks like; only with nothing open can the line be a
// header or a key line.
TEST_P(ReadKasperskyLine, AppliesTheFirstRule) {
    KasperskyTextState state;
    state.section = KasperskySection::websites;
    state.entry.login = "kept";
    state.open = GetParam().open_before;
    // An open value starts with some text, so the rows show how a line is joined on: "first", a
    // line feed, then the line unchanged. A blank line thus gives "first\n".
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

// Exactly three dashes end an entry and four do not, while a line that starts with four equals
// signs ends it even with words behind them. Those words never switch the section: "==== Notes
// ====" leaves it at websites. A separator neither clears the entry nor closes the open value, as
// login and open_after show, so the caller must close the value, use the entry and reset it before
// reading on. The text after "Comment:" is stored with its blanks, here " hi \t".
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
                         core::testing::case_name);

TEST(CloseKasperskyValue, TrimsTheEndsOnly) {
    KasperskyTextState state;
    state.open = KasperskyOpenValue::note_text;
    state.entry.comment = "\u00a0 \n  line 1  \n\n\tline 3\r\n \n\n";
    close_kaspersky_value(state);
    EXPECT_EQ(state.entry.comment, "line 1  \n\n\tline 3");
    EXPECT_EQ(state.open, KasperskyOpenValue::none);
}

// A reset is not the same as clearing: country goes back to "Brasil", while the optional fields
// become absent rather than empty. An address whose export has no country line relies on that
// default.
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

// ---- items ----

struct SectionCase {
    std::string_view name;
    friend void PrintTo(const SectionCase& c, std::ostream* os) { *os << c.name; }
    KasperskySection section;
    // Sets the fields that matter to the row on a default entry, so whatever it leaves alone also
    // tests the defaults.
    std::function<void(KasperskyEntry&)> fill;
    // Empty means that the entry is skipped and no item is built.
    std::optional<ExpectedItem> expected;
};

class ItemFromKasperskyEntry : public ::testing::TestWithParam<SectionCase> {};

TEST_P(ItemFromKasperskyEntry, BuildsTheSectionsKind) {
    KasperskyEntry entry;
    GetParam().fill(entry);
    const auto got = item_from_kaspersky_entry(GetParam().section, entry);
    const auto& want = GetParam().expected;
    // This has to be an ASSERT: going on after a mismatch could read through an empty optional
    // below.
    ASSERT_EQ(got.has_value(), want.has_value());
    if (!want) return;
    EXPECT_EQ(got->title, want->title);
    EXPECT_EQ(got->category, want->category);
    EXPECT_EQ(got->data, want->data);
    EXPECT_EQ(got->notes, want->notes);
}

// Takes a whole LoginPayload (user name, password, address, secret), where import_test::login
// takes separate values, with the notes before the secret.
ExpectedItem login_of(std::string title, LoginPayload payload, std::optional<std::string> notes = std::nullopt) {
    return {std::move(title), ItemCategory::login, std::move(payload), std::move(notes)};
}

// The section alone decides the kind, and no section means a login. Each kind has its own test for
// being worth keeping: a card needs a number or a name, a note a name or a comment, an address is
// kept for a name or a postal code but not for a city alone. Missing titles get a default by kind,
// and a card without a date gets 12 and 2030. An address without a recipient takes its title as
// one, even the default title.
const SectionCase section_item_cases[] = {
    {"card_full", KasperskySection::cards,
     [](auto& e) {
         e.name = "Visa";
         e.cardholder = "Ana";
         e.card_number = "4111";
         e.month = "09";
         e.year = "2028";
         e.cvv = "123";
         e.pin = "0000";
         e.comment = "c";
     },
     card("Visa", {"Ana", "4111", "09", "2028", "123", "Kaspersky Import", "0000"}, "c")},
    {"card_defaults", KasperskySection::cards, [](auto& e) { e.card_number = "4111"; },
     card("Cartão Importado", {"", "4111", "12", "2030", "", "Kaspersky Import", std::nullopt})},
    {"card_skipped_without_number_and_name", KasperskySection::cards,
     [](auto& e) {
         // A holder and a security code do not make a card; without a number or a name the entry
         // is dropped.
         e.cardholder = "Ana";
         e.cvv = "1";
     },
     std::nullopt},
    {"address_postal_code_only", KasperskySection::addresses, [](auto& e) { e.zip = "50000"; },
     address("Endereço Importado", {"Endereço Importado", "", "", std::nullopt, "", "", "", "50000", "Brasil", std::nullopt})},
    {"address_full", KasperskySection::addresses,
     [](auto& e) {
         e.name = "Casa";
         e.recipient = "Ana";
         e.street = "Rua A";
         e.number = "7";
         e.complement = "101";
         e.district = "Centro";
         e.city = "Recife";
         e.state = "PE";
         e.zip = "50000";
         e.country = "Portugal";
         e.phone = "+55";
         e.comment = "gate";
     },
     address("Casa", {"Ana", "Rua A", "7", "101", "Centro", "Recife", "PE", "50000", "Portugal", "+55"}, "gate")},
    {"address_recipient_from_title", KasperskySection::addresses, [](auto& e) { e.name = "Casa"; },
     address("Casa", {"Casa", "", "", std::nullopt, "", "", "", "", "Brasil", std::nullopt})},
    {"address_skipped", KasperskySection::addresses, [](auto& e) { e.city = "Recife"; }, std::nullopt},
    {"note_title_without_comment", KasperskySection::notes, [](auto& e) { e.name = "Wi-Fi"; }, note("Wi-Fi", "")},
    {"note_comment_only", KasperskySection::notes, [](auto& e) { e.comment = "body"; }, note("Nota Segura", "body")},
    {"note_skipped", KasperskySection::notes, [](auto& e) { e.login = "x"; }, std::nullopt},
    {"login_full", KasperskySection::websites,
     [](auto& e) {
         e.name = "Mail";
         e.url = "m.example";
         e.login = "ana";
         e.password = "pw";
         e.totp = "T";
         e.comment = "c";
     },
     login_of("Mail", {"ana", "pw", "m.example", "T"}, "c")},
    {"login_titled_by_address", KasperskySection::applications,
     [](auto& e) {
         // With no name the title falls back to the address, and only without that to "Conta
         // Importada", as in the next row.
         e.url = "m.example";
         e.login = "ana";
     },
     login_of("m.example", {"ana", "", "m.example", std::nullopt})},
    {"login_conta_importada", KasperskySection::none, [](auto& e) { e.password = "pw"; },
     login_of("Conta Importada", {"", "pw", "", std::nullopt})},
    {"login_address_and_comment_only_skipped", KasperskySection::websites,
     [](auto& e) {
         // An address with a comment is not enough for a login, though a password alone is.
         e.url = "m.example";
         e.comment = "c";
     },
     std::nullopt},
    {"empty_entry_skipped_as_login", KasperskySection::none, [](auto&) {}, std::nullopt},
    {"empty_entry_skipped_as_card", KasperskySection::cards, [](auto&) {}, std::nullopt},
    {"empty_entry_skipped_as_address", KasperskySection::addresses, [](auto&) {}, std::nullopt},
    {"empty_entry_skipped_as_note", KasperskySection::notes, [](auto&) {}, std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(All, ItemFromKasperskyEntry, ::testing::ValuesIn(section_item_cases),
                         core::testing::case_name);

// ---- the export ----

// Fixtures written after the export's shape: one per section, then mixed ones.
constexpr std::string_view websites_export =
    "Websites\n"
    "\n"
    "Website name: Mail\n"
    "Website URL: https://mail.example.com\n"
    "Login: ana@example.com\n"
    "Password: s3cr3t\n"
    "Comment: otpauth://totp/Mail:ana?secret=jbakq3syrdoz7pza&issuer=Mail\n"
    "\n"
    "---\n"
    "\n"
    "Website name: Forum\n"
    "Website URL: forum.example.org\n"
    "Login name: ana\n"
    "Password: pw2\n"
    "Secret key: abcd efgh\n"
    "Comment: secret=ZZZZZZZZZZ\n"
    "---\n";

// Has CR LF breaks and no separator after its only entry, so the end of the text must finish that
// entry too.
constexpr std::string_view applications_export =
    "APPLICATIONS\r\n"
    "\r\n"
    "Application: Chat\r\n"
    "Login: ana\r\n"
    "Password: pw\r\n"
    "Comment: desktop app\r\n";

// The second card has no name, date or PIN. It must come out with the default title, 12 and 2030
// and no PIN, which shows that nothing is left over from the first card.
constexpr std::string_view cards_export =
    "Bank cards\n"
    "Card name: Visa\n"
    "Card number: 4111 1111 1111 1111\n"
    "Cardholder: ANA S\n"
    "Valid thru: 09/28\n"
    "CVC/CVV: 123\n"
    "PIN: 0000\n"
    "Comment: main card\n"
    "---\n"
    "Card number: 5500\n"
    "Cardholder name: Bob\n"
    "CVV: 999\n";

constexpr std::string_view addresses_export =
    "Addresses\n"
    "Name: Casa\n"
    "Recipient: Ana Souza\n"
    "Street address: Rua das Flores\n"
    "House: 12\n"
    "Flat: 101\n"
    "District: Boa Vista\n"
    "City: Recife\n"
    "State: PE\n"
    "Postal code: 50000-000\n"
    "Phone: +55 81 5555-0000\n"
    "---\n"
    "Zip code: 01000-000\n";

constexpr std::string_view notes_export =
    "Notes\n"
    "Name: Wi-Fi de casa\n"
    "Text: rede: casa, senha: 1234\n"
    "---\n"
    "Text: only a body\n"
    "---\n"
    "Name: Title only\n";

// Changes section between entries and mixes separator styles. "==== Notes ====" only ends the Visa
// entry, so "Master" is still a card; the later "NOTES" line, standing alone, is what switches to
// notes.
constexpr std::string_view mixed_export =
    "  WEBSITES  \r\n"
    "Website name: Mail\r\n"
    "Login: ana\r\n"
    "==========\r\n"
    "Bank cards\r\n"
    "Card name: Visa\r\n"
    "Valid thru: 12 / 27\r\n"
    "==== Notes ====\r\n"
    "Card name: Master\r\n"
    "====\r\n"
    "NOTES\r\n"
    "Name: Diary\r\n"
    "Text: dear diary\r\n"
    "---\r\n"
    "addresses\r\n"
    "Name: Work\r\n"
    "Street: Av. Central\r\n"
    "Country: Portugal\r\n";

// Comments and note texts run to the separator: every line after the key belongs to them.
constexpr std::string_view multi_line_note_export =
    "Notes\n"
    "Name: Servidor\n"
    "Text: line 1\n"
    "line 2\n"
    "\n"
    "  line 4, indented  \n"
    "ok\n"
    "\n"
    "\n"
    "---\n"
    "Name: Depois\n";

// Once "Text:" has opened the note, the lines below are its body, even those that are valid keys.
// "Website name: Outro" must not rename the note, nor "Comment: nada" replace its text.
constexpr std::string_view note_with_key_lines_export =
    "Notes\n"
    "Name: Acessos\n"
    "Text: Username: ana\n"
    "Password: hdwd823gahfb12!sopdf\n"
    "WEBSITE_NAME: Banco\n"
    "Website name: Outro\n"
    "Card number: 4111\n"
    "Comment: nada\n";

// The section words inside the note must not switch the section. The entry after "====" proves it,
// because it is still built as a note.
constexpr std::string_view note_with_section_words_export =
    "Notes\n"
    "Name: Lista\n"
    "Text: Websites\n"
    "Bank cards\n"
    "  ADDRESSES\n"
    "====\n"
    "Name: Ainda uma nota\n";

// The old password and login inside the comment must not overwrite the ones set above it, and the
// secret is found on a later line of the comment. The second entry's comment holds nothing but
// blank lines, so after trimming its item is expected without notes.
constexpr std::string_view multi_line_comment_export =
    "Websites\n"
    "\n"
    "Website name: Banco\n"
    "Website URL: https://banco.example\n"
    "Login: ana\n"
    "Password: nova-2025\n"
    "Comment: changed my password in 2024\n"
    "Password: old-pw-2019\n"
    "Login: old-login\n"
    "codes: otpauth://totp/Banco:ana?secret=jbakq3syrdoz7pza&issuer=Banco\n"
    "\n"
    "---\n"
    "\n"
    "Website name: Correio\n"
    "Login: ana@mail.example\n"
    "Comment:\n"
    "\n"
    "---\n";

// "Other Accounts" is not a known header. The line is ignored and the section stays at websites,
// so the entries below it still become logins.
constexpr std::string_view other_accounts_export =
    "Websites\n"
    "Website name: Mail\n"
    "Login: ana\n"
    "---\n"
    "Other Accounts\n"
    "Account name: Steam\n"
    "Login: ana_games\n"
    "Password: pw\n"
    "Comment: conta de jogos\n"
    "---\n"
    "Account name: Clube\n"
    "Login: bia\n";

struct ExportCase {
    std::string_view name;
    friend void PrintTo(const ExportCase& c, std::ostream* os) { *os << c.name; }
    std::string_view text;
    std::vector<ExpectedItem> expected;
};

class ParseKasperskyText : public ::testing::TestWithParam<ExportCase> {};

// Starts from an empty vault and a new random source on every call, so rows do not affect each
// other. The returned count is checked apart from the items, since the two could disagree, and the
// same folder and time go to the parser for every entry.
void expect_parsed(std::string_view text, const std::vector<ExpectedItem>& expected) {
    Vault vault = import_test::empty_vault();
    auto random = testing::FakeRandom::counting();
    const VaultFolder folder = VaultFolder::builtin(FolderKind::finance);
    const std::size_t count = parse_kaspersky_text(text, vault, folder, import_test::fixed_now, random);
    EXPECT_EQ(count, expected.size());
    import_test::expect_items(vault.items, expected);
    for (const auto& item : vault.items) import_test::expect_import_stamp(item, folder);
}

// Every LF not already after a CR becomes CR LF.
std::string with_crlf(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The check for a CR keeps text that already has CR LF unchanged, so "a\r\n" does not
        // become "a\r\r\n", whose first CR would stay in the value. At index 0 there is no
        // character before to look at.
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
        out += text[i];
    }
    return out;
}

TEST_P(ParseKasperskyText, AppendsTheEntries) { expect_parsed(GetParam().text, GetParam().expected); }

// The CR of a line break is no part of any value, the lines a comment or note text joins included.
TEST_P(ParseKasperskyText, ReadsCrLfLineEndsAlike) { expect_parsed(with_crlf(GetParam().text), GetParam().expected); }

// Rows run twice, as written and with CR LF. The kind is decided when the entry ends: in
// "Websites, Name: Plan, Notes, Text: body" the header changes the section but keeps the name,
// giving one note. A repeated key overwrites the earlier value, so "Login: a" then "Login: b"
// gives "b", but a key with no value changes nothing. A separator with no entry before it adds no
// item. The byte order mark must go before the first line is read, or "Notes" would not match as a
// whole line.
const ExportCase export_cases[] = {
    {"websites", websites_export,
     {login("Mail", "ana@example.com", "s3cr3t", "https://mail.example.com",
            "otpauth://totp/Mail:ana?secret=jbakq3syrdoz7pza&issuer=Mail", "JBFHX9CSUMMI2IFV"),
      login("Forum", "ana", "pw2", "forum.example.org", "secret=ZZZZZZZZZZ", "abcd efgh")}},
    {"applications_crlf", applications_export, {login("Chat", "ana", "pw", "", "desktop app")}},
    {"cards", cards_export,
     {card("Visa", {"ANA S", "4111 1111 1111 1111", "09", "2028", "123", "Kaspersky Import", "0000"}, "main card"),
      card("Cartão Importado", {"Bob", "5500", "12", "2030", "999", "Kaspersky Import", std::nullopt})}},
    {"addresses", addresses_export,
     {address("Casa", {"Ana Souza", "Rua das Flores", "12", "101", "Boa Vista", "Recife", "PE", "50000-000", "Brasil",
                       "+55 81 5555-0000"}),
      address("Endereço Importado",
              {"Endereço Importado", "", "", std::nullopt, "", "", "", "01000-000", "Brasil", std::nullopt})}},
    {"notes", notes_export,
     {note("Wi-Fi de casa", "rede: casa, senha: 1234"), note("Nota Segura", "only a body"), note("Title only", "")}},
    {"mixed_with_separators", mixed_export,
     {login("Mail", "ana", "", ""),
      card("Visa", {"", "", "12", "2027", "", "Kaspersky Import", std::nullopt}),
      card("Master", {"", "", "12", "2030", "", "Kaspersky Import", std::nullopt}),
      note("Diary", "dear diary"),
      address("Work", {"Work", "Av. Central", "", std::nullopt, "", "", "", "", "Portugal", std::nullopt})}},
    {"no_separator_is_one_entry", "Login: a\nLogin: b\nPassword: p\n", {login("Conta Importada", "b", "p", "")}},
    {"before_any_header_is_a_login", "Website name: X\nWebsite URL: x.example\n", {login("X", "", "", "x.example")}},
    {"header_between_entries_changes_the_kind", "Websites\nName: Plan\nNotes\nText: body\n---\n",
     {note("Plan", "body")}},
    {"section_persists_across_entries", "Notes\nName: A\n---\nName: B\n", {note("A", ""), note("B", "")}},
    {"key_without_value_changes_nothing", "Login: ana\nLogin: \nPassword:\n", {login("Conta Importada", "ana", "", "")}},
    {"login_without_name_titled_by_address", "Website URL: a.example\nLogin: ana\n", {login("a.example", "ana", "", "a.example")}},
    {"address_and_comment_only_skipped", "Website URL: a.example\nComment: hi there\n", {}},
    {"byte_order_mark_dropped", "\xEF\xBB\xBFNotes\nName: N\n", {note("N", "")}},
    {"separator_only", "---\n====\n---", {}},
    {"empty_text", "", {}},
    {"csv_like_text", "name,url,username,password\n", {}},
    {"multi_line_note", multi_line_note_export,
     {note("Servidor", "line 1\nline 2\n\n  line 4, indented  \nok"), note("Depois", "")}},
    {"note_keeps_key_lines", note_with_key_lines_export,
     {note("Acessos",
           "Username: ana\nPassword: hdwd823gahfb12!sopdf\nWEBSITE_NAME: Banco\nWebsite name: Outro\n"
           "Card number: 4111\nComment: nada")}},
    {"note_keeps_section_words", note_with_section_words_export,
     {note("Lista", "Websites\nBank cards\n  ADDRESSES"), note("Ainda uma nota", "")}},
    {"multi_line_comment_keeps_the_login", multi_line_comment_export,
     {login("Banco", "ana", "nova-2025", "https://banco.example",
            "changed my password in 2024\nPassword: old-pw-2019\nLogin: old-login\n"
            "codes: otpauth://totp/Banco:ana?secret=jbakq3syrdoz7pza&issuer=Banco",
            "JBFHX9CSUMMI2IFV"),
      login("Correio", "ana@mail.example", "", "")}},
    {"comment_at_the_end_of_the_text", "Application: Chat\nLogin: ana\nComment: a\n\nWebsites\n\n\n",
     {login("Chat", "ana", "", "", "a\n\nWebsites")}},
    {"empty_text_key_starts_the_note", "Notes\nText:\nfirst\nsecond\n", {note("Nota Segura", "first\nsecond")}},
    {"other_accounts_named", other_accounts_export,
     {login("Mail", "ana", "", ""), login("Steam", "ana_games", "pw", "", "conta de jogos"),
      login("Clube", "bia", "", "")}},
};

INSTANTIATE_TEST_SUITE_P(All, ParseKasperskyText, ::testing::ValuesIn(export_cases),
                         core::testing::case_name);

// One entry object serves for a whole export, so it has to come back in its default state from
// both outcomes. Otherwise fields of a skipped entry would leak into the next.
TEST(AddKasperskyEntry, ResetsTheEntryWhetherOrNotItAdds) {
    Vault vault = import_test::empty_vault();
    auto random = testing::FakeRandom::counting();
    KasperskyEntry entry;
    entry.name = "Visa";
    entry.country = "Chile";
    entry.pin = "1";
    // A name alone is enough for a card, so this call adds an item and sets the vault's updated_at
    // to the time passed in.
    EXPECT_TRUE(add_kaspersky_entry(vault, KasperskySection::cards, entry, VaultFolder{}, import_test::fixed_now, random));
    EXPECT_EQ(entry.name, "");
    EXPECT_EQ(entry.pin, std::nullopt);
    EXPECT_EQ(entry.country, "Brasil");
    EXPECT_EQ(vault.updated_at, import_test::fixed_now);

    // Reuses the entry just reset. A city alone does not make an address, so this call returns
    // false and the vault keeps its single item, yet the city is cleared all the same.
    entry.city = "Recife";
    EXPECT_FALSE(add_kaspersky_entry(vault, KasperskySection::addresses, entry, VaultFolder{}, import_test::fixed_now, random));
    EXPECT_EQ(entry.city, "");
    EXPECT_EQ(vault.items.size(), 1u);
}

}  // namespace
}  // namespace tarvek::core
