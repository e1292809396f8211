/*
 * Turns one gathered plain-text entry into the vault item its section calls for, or into nothing
 * when the entry holds too little. The switch at the end picks a builder; each builder first tests
 * its own minimum fields, then fills gaps with the default texts and copies the values, leaving
 * the entry unchanged. Cards, addresses and logins carry the comment in the item's notes, a secure
 * note as its content.
 */
#include "core/importers/kaspersky/kaspersky_sections.h"

#include <string>
#include <string_view>

namespace tarvek::core {

namespace {

// Defaults for what exports leave out; the texts are the product's own.
constexpr std::string_view untitled_card = "Cartão Importado";
constexpr std::string_view untitled_address = "Endereço Importado";
constexpr std::string_view untitled_note = "Nota Segura";
constexpr std::string_view untitled_login = "Conta Importada";
constexpr std::string_view card_brand = "Kaspersky Import";
constexpr std::string_view default_month = "12";
constexpr std::string_view default_year = "2030";

std::string or_default(const std::string& value, std::string_view fallback) {
    return value.empty() ? std::string(fallback) : value;
}

// An empty comment becomes absent notes, not an empty string, so the item does not seem to have
// notes.
std::optional<std::string> comment_notes(const KasperskyEntry& entry) {
    if (entry.comment.empty()) return std::nullopt;
    return entry.comment;
}

// Month and year fall back separately: a card with month "09" and no year gets 09 and 2030.
std::optional<ImportedItem> card_item(const KasperskyEntry& e) {
    if (e.card_number.empty() && e.name.empty()) return std::nullopt;
    CreditCardPayload card{e.cardholder,
                           e.card_number,
                           or_default(e.month, default_month),
                           or_default(e.year, default_year),
                           e.cvv,
                           std::string(card_brand),
                           e.pin};
    return ImportedItem{or_default(e.name, untitled_card), ItemCategory::credit_card, std::move(card), comment_notes(e)};
}

std::optional<ImportedItem> address_item(const KasperskyEntry& e) {
    // The country cannot count as a sign of a filled entry, because a fresh entry already holds
    // "Brasil".
    if (e.street.empty() && e.name.empty() && e.zip.empty()) return std::nullopt;
    std::string title = or_default(e.name, untitled_address);
    // The recipient falls back to the finished title, default text included, so this must come
    // before the title is moved away below.
    AddressPayload address{or_default(e.recipient, title), e.street, e.number, e.complement, e.district,
                           e.city, e.state, e.zip, e.country, e.phone};
    return ImportedItem{std::move(title), ItemCategory::address, std::move(address), comment_notes(e)};
}

std::optional<ImportedItem> note_item(const KasperskyEntry& e) {
    if (e.name.empty() && e.comment.empty()) return std::nullopt;
    // The comment is the note's content, so it is not repeated in the item's notes.
    return ImportedItem{or_default(e.name, untitled_note), ItemCategory::secure_note, SecureNotePayload{e.comment},
                        std::nullopt};
}

// An address alone does not make a login, though it serves as the title when the name is empty and
// a user name or password is present.
std::optional<ImportedItem> login_item(const KasperskyEntry& e) {
    if (e.name.empty() && e.login.empty() && e.password.empty()) return std::nullopt;
    std::string title = !e.name.empty() ? e.name : or_default(e.url, untitled_login);
    LoginPayload login{e.login, e.password, e.url, e.totp};
    return ImportedItem{std::move(title), ItemCategory::login, std::move(login), comment_notes(e)};
}

}  // namespace

std::optional<ImportedItem> item_from_kaspersky_entry(KasperskySection section, const KasperskyEntry& entry) {
    switch (section) {
        case KasperskySection::cards: return card_item(entry);
        case KasperskySection::addresses: return address_item(entry);
        case KasperskySection::notes: return note_item(entry);
        case KasperskySection::none:
        case KasperskySection::websites:
        case KasperskySection::applications: return login_item(entry);
    }
    // Reached only by a value outside the enumerators; with no default label above, compilers can
    // warn when a new section is not handled.
    return login_item(entry);
}

}  // namespace tarvek::core
