/*
 * Checks what each section makes of an entry: the kind of item, the default texts, and the entries
 * that yield nothing. Every case starts from a fresh entry, sets a few fields through its own
 * function, and compares the result with an item put together by the small helpers, or with
 * nothing when the entry should be dropped.
 */
#include "core/importers/kaspersky/kaspersky_sections.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

namespace tarvek::core {
namespace {

// One row of the table; an absent expected item means that the entry must be skipped.
struct Case {
    std::string_view name;
    friend void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
    KasperskySection section;
    // Sets just the fields the case is about, so the others keep their defaults. The generic
    // lambdas in the table convert to this type, which fixes their parameter as KasperskyEntry&.
    std::function<void(KasperskyEntry&)> fill;
    std::optional<ImportedItem> expected;
};

class ItemFromKasperskyEntry : public ::testing::TestWithParam<Case> {};

TEST_P(ItemFromKasperskyEntry, BuildsTheSectionsKind) {
    KasperskyEntry entry;
    GetParam().fill(entry);
    const auto got = item_from_kaspersky_entry(GetParam().section, entry);
    const auto& want = GetParam().expected;
    // An ASSERT, because got is dereferenced below and must hold an item whenever one is expected.
    ASSERT_EQ(got.has_value(), want.has_value());
    // Both are empty at this point, so there is nothing left to compare.
    if (!want) return;
    // Compared member by member, so a failure names the part that differs.
    EXPECT_EQ(got->title, want->title);
    EXPECT_EQ(got->category, want->category);
    EXPECT_EQ(got->data, want->data);
    EXPECT_EQ(got->notes, want->notes);
}

// The helpers set the category themselves, so a row cannot pair a payload with the wrong kind;
// notes are absent unless given.
ImportedItem card(std::string title, CreditCardPayload payload, std::optional<std::string> notes = std::nullopt) {
    return {std::move(title), ItemCategory::credit_card, std::move(payload), std::move(notes)};
}
ImportedItem address(std::string title, AddressPayload payload, std::optional<std::string> notes = std::nullopt) {
    return {std::move(title), ItemCategory::address, std::move(payload), std::move(notes)};
}
// Takes no notes argument, since a secure note keeps the comment as its content and must leave the
// item's notes absent.
ImportedItem note(std::string title, std::string content) {
    return {std::move(title), ItemCategory::secure_note, SecureNotePayload{std::move(content)}, std::nullopt};
}
ImportedItem login(std::string title, LoginPayload payload, std::optional<std::string> notes = std::nullopt) {
    return {std::move(title), ItemCategory::login, std::move(payload), std::move(notes)};
}

// Full rows show that given values win over defaults, sparse rows show the defaults, and skipped
// rows sit just below each section's minimum. The unnamed address also shows a chain: the default
// title "Endereço Importado" becomes the recipient as well.
const Case cases[] = {
    {"card_full", KasperskySection::cards,
     [](auto& e) {
         // All the card fields are set, yet the expected brand is still "Kaspersky Import", as an
         // entry has no brand of its own.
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
         // The entry is not empty, but neither of these fields counts towards a card.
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
         // Differs from the preset "Brasil", to show that a country given in the export replaces
         // it.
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
     login("Mail", {"ana", "pw", "m.example", "T"}, "c")},
    {"login_titled_by_address", KasperskySection::applications,
     [](auto& e) {
         // With no name the address moves up to be the title, and it stays in the payload too.
         e.url = "m.example";
         e.login = "ana";
     },
     login("m.example", {"ana", "", "m.example", std::nullopt})},
    {"login_conta_importada", KasperskySection::none, [](auto& e) { e.password = "pw"; },
     login("Conta Importada", {"", "pw", "", std::nullopt})},
    {"login_address_and_comment_only_skipped", KasperskySection::websites,
     [](auto& e) {
         // Address and comment are both filled, but without a name, user name or password the
         // entry is dropped, comment included.
         e.url = "m.example";
         e.comment = "c";
     },
     std::nullopt},
    {"empty_entry_skipped_as_login", KasperskySection::none, [](auto&) {}, std::nullopt},
    {"empty_entry_skipped_as_card", KasperskySection::cards, [](auto&) {}, std::nullopt},
    {"empty_entry_skipped_as_address", KasperskySection::addresses, [](auto&) {}, std::nullopt},
    {"empty_entry_skipped_as_note", KasperskySection::notes, [](auto&) {}, std::nullopt},
};

// The case name becomes part of the test name, so it must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(All, ItemFromKasperskyEntry, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarvek::core
