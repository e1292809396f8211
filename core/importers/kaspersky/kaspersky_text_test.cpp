#include "core/importers/kaspersky/kaspersky_text.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/importers/kaspersky/import_test_support.h"
#include "core/testing/fake_random.h"

namespace tarvek::core {
namespace {

using import_test::ExpectedItem;
using import_test::login;

ExpectedItem card(std::string title, CreditCardPayload payload, std::optional<std::string> notes = std::nullopt) {
    return {std::move(title), ItemCategory::credit_card, std::move(payload), std::move(notes)};
}
ExpectedItem address(std::string title, AddressPayload payload, std::optional<std::string> notes = std::nullopt) {
    return {std::move(title), ItemCategory::address, std::move(payload), std::move(notes)};
}
ExpectedItem note(std::string title, std::string content) {
    return {std::move(title), ItemCategory::secure_note, SecureNotePayload{std::move(content)}, std::nullopt};
}

// Fixtures written after the export's shape: one per section, then mixed ones.
constexpr std::string_view websites_export =
    "Websites\n"
    "\n"
    "Website name: Mail\n"
    "Website URL: https://mail.example.com\n"
    "Login: ana@example.com\n"
    "Password: s3cr3t\n"
    "Comment: otpauth://totp/Mail:ana?secret=jbswy3dpehpk3pxp&issuer=Mail\n"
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

constexpr std::string_view applications_export =
    "APPLICATIONS\r\n"
    "\r\n"
    "Application: Chat\r\n"
    "Login: ana\r\n"
    "Password: pw\r\n"
    "Comment: desktop app\r\n";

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

constexpr std::string_view note_with_key_lines_export =
    "Notes\n"
    "Name: Acessos\n"
    "Text: Username: ana\n"
    "Password: hdwd823gahfb12!sopdf\n"
    "WEBSITE_NAME: Banco\n"
    "Website name: Outro\n"
    "Card number: 4111\n"
    "Comment: nada\n";

constexpr std::string_view note_with_section_words_export =
    "Notes\n"
    "Name: Lista\n"
    "Text: Websites\n"
    "Bank cards\n"
    "  ADDRESSES\n"
    "====\n"
    "Name: Ainda uma nota\n";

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
    "codes: otpauth://totp/Banco:ana?secret=jbswy3dpehpk3pxp&issuer=Banco\n"
    "\n"
    "---\n"
    "\n"
    "Website name: Correio\n"
    "Login: ana@mail.example\n"
    "Comment:\n"
    "\n"
    "---\n";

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

struct Case {
    std::string_view name;
    friend void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
    std::string_view text;
    std::vector<ExpectedItem> expected;
};

class ParseKasperskyText : public ::testing::TestWithParam<Case> {};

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
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
        out += text[i];
    }
    return out;
}

TEST_P(ParseKasperskyText, AppendsTheEntries) { expect_parsed(GetParam().text, GetParam().expected); }

// The CR of a line break is no part of any value, the lines a comment or note text joins included.
TEST_P(ParseKasperskyText, ReadsCrLfLineEndsAlike) { expect_parsed(with_crlf(GetParam().text), GetParam().expected); }

const Case cases[] = {
    {"websites", websites_export,
     {login("Mail", "ana@example.com", "s3cr3t", "https://mail.example.com",
            "otpauth://totp/Mail:ana?secret=jbswy3dpehpk3pxp&issuer=Mail", "JBSWY3DPEHPK3PXP"),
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
            "codes: otpauth://totp/Banco:ana?secret=jbswy3dpehpk3pxp&issuer=Banco",
            "JBSWY3DPEHPK3PXP"),
      login("Correio", "ana@mail.example", "", "")}},
    {"comment_at_the_end_of_the_text", "Application: Chat\nLogin: ana\nComment: a\n\nWebsites\n\n\n",
     {login("Chat", "ana", "", "", "a\n\nWebsites")}},
    {"empty_text_key_starts_the_note", "Notes\nText:\nfirst\nsecond\n", {note("Nota Segura", "first\nsecond")}},
    {"other_accounts_named", other_accounts_export,
     {login("Mail", "ana", "", ""), login("Steam", "ana_games", "pw", "", "conta de jogos"),
      login("Clube", "bia", "", "")}},
};

INSTANTIATE_TEST_SUITE_P(All, ParseKasperskyText, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AddKasperskyEntry, ResetsTheEntryWhetherOrNotItAdds) {
    Vault vault = import_test::empty_vault();
    auto random = testing::FakeRandom::counting();
    KasperskyEntry entry;
    entry.name = "Visa";
    entry.country = "Chile";
    entry.pin = "1";
    EXPECT_TRUE(add_kaspersky_entry(vault, KasperskySection::cards, entry, VaultFolder{}, import_test::fixed_now, random));
    EXPECT_EQ(entry.name, "");
    EXPECT_EQ(entry.pin, std::nullopt);
    EXPECT_EQ(entry.country, "Brasil");
    EXPECT_EQ(vault.updated_at, import_test::fixed_now);

    entry.city = "Recife";
    EXPECT_FALSE(add_kaspersky_entry(vault, KasperskySection::addresses, entry, VaultFolder{}, import_test::fixed_now, random));
    EXPECT_EQ(entry.city, "");
    EXPECT_EQ(vault.items.size(), 1u);
}

}  // namespace
}  // namespace tarvek::core
