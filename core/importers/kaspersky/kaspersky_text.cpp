#include "core/importers/kaspersky/kaspersky_text.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "core/text/unicode.h"
#include "core/text/utf8.h"

namespace tarvek::core {

void reset_kaspersky_entry(KasperskyEntry& entry) { entry = KasperskyEntry{}; }

// ---- lines ----

namespace {

using TextField = std::string KasperskyEntry::*;
using OptionalField = std::optional<std::string> KasperskyEntry::*;

// comment and note_text open a value that takes the lines after theirs (KasperskyOpenValue).
enum class KeyAction { text, optional_text, comment, note_text, valid_thru };

struct KeyRule {
    std::string_view key;
    KeyAction action;
    TextField text = nullptr;
    OptionalField optional = nullptr;
};

constexpr KeyRule text_key(std::string_view key, TextField field) { return {key, KeyAction::text, field, nullptr}; }
constexpr KeyRule optional_key(std::string_view key, OptionalField field) {
    return {key, KeyAction::optional_text, nullptr, field};
}

// No key is the beginning of another, so the first match is the only one.
const std::array key_rules{
    text_key("Website name: ", &KasperskyEntry::name),
    text_key("Account name: ", &KasperskyEntry::name),
    text_key("Application: ", &KasperskyEntry::name),
    text_key("Card name: ", &KasperskyEntry::name),
    text_key("Name: ", &KasperskyEntry::name),
    text_key("Website URL: ", &KasperskyEntry::url),
    text_key("Login: ", &KasperskyEntry::login),
    text_key("Login name: ", &KasperskyEntry::login),
    text_key("Password: ", &KasperskyEntry::password),
    KeyRule{"Comment: ", KeyAction::comment},
    KeyRule{"Text: ", KeyAction::note_text},
    optional_key("One-time password: ", &KasperskyEntry::totp),
    optional_key("Secret key: ", &KasperskyEntry::totp),
    text_key("Cardholder: ", &KasperskyEntry::cardholder),
    text_key("Cardholder name: ", &KasperskyEntry::cardholder),
    text_key("Card number: ", &KasperskyEntry::card_number),
    KeyRule{"Valid thru: ", KeyAction::valid_thru},
    text_key("CVC/CVV: ", &KasperskyEntry::cvv),
    text_key("CVV: ", &KasperskyEntry::cvv),
    optional_key("PIN: ", &KasperskyEntry::pin),
    text_key("Recipient: ", &KasperskyEntry::recipient),
    text_key("Street: ", &KasperskyEntry::street),
    text_key("Street address: ", &KasperskyEntry::street),
    text_key("Building: ", &KasperskyEntry::number),
    text_key("House: ", &KasperskyEntry::number),
    optional_key("Apartment: ", &KasperskyEntry::complement),
    optional_key("Flat: ", &KasperskyEntry::complement),
    text_key("District: ", &KasperskyEntry::district),
    text_key("City: ", &KasperskyEntry::city),
    text_key("State: ", &KasperskyEntry::state),
    text_key("Zip code: ", &KasperskyEntry::zip),
    text_key("Postal code: ", &KasperskyEntry::zip),
    text_key("Country: ", &KasperskyEntry::country),
    optional_key("Phone: ", &KasperskyEntry::phone),
};

struct SectionHeader {
    std::string_view line;
    KasperskySection section;
};

constexpr std::array section_headers{
    SectionHeader{"websites", KasperskySection::websites},
    SectionHeader{"applications", KasperskySection::applications},
    SectionHeader{"bank cards", KasperskySection::cards},
    SectionHeader{"credit cards", KasperskySection::cards},
    SectionHeader{"addresses", KasperskySection::addresses},
    SectionHeader{"notes", KasperskySection::notes},
};

// "MM/YY", "MM/YYYY" or "MM / YY"; anything without exactly one "/" leaves the entry as it was.
void apply_valid_thru(std::string_view value, KasperskyEntry& entry) {
    const std::size_t slash = value.find('/');
    if (slash == std::string_view::npos || value.find('/', slash + 1) != std::string_view::npos) return;
    entry.month = std::string(trim_white_space(value.substr(0, slash)));
    const std::string_view year = trim_white_space(value.substr(slash + 1));
    entry.year = year.size() == 2 ? "20" + std::string(year) : std::string(year);
}

constexpr bool opens_value(KeyAction action) { return action == KeyAction::comment || action == KeyAction::note_text; }

// The rule of a trimmed line. A value that runs on may also start on a key line with nothing after
// its colon ("Comment:"), whose blank the trimming took.
const KeyRule* find_key_rule(std::string_view line) {
    for (const auto& rule : key_rules) {
        if (line.starts_with(rule.key)) return &rule;
        if (opens_value(rule.action) && line == rule.key.substr(0, rule.key.size() - 1)) return &rule;
    }
    return nullptr;
}

// The value's first line is the rest of the key line as written (rest is a view into line); the
// lines up to the separator join it, and close_kaspersky_value trims the ends.
void open_value(KasperskyOpenValue value, std::string_view line, std::string_view rest, KasperskyTextState& state) {
    state.entry.comment = std::string(line.substr(static_cast<std::size_t>(rest.data() - line.data())));
    state.open = value;
}

// trimmed is a view into line.
void apply_key(const KeyRule& rule, std::string_view line, std::string_view trimmed, KasperskyTextState& state) {
    KasperskyEntry& entry = state.entry;
    const std::string_view rest = trimmed.substr(std::min(rule.key.size(), trimmed.size()));
    switch (rule.action) {
        case KeyAction::text: entry.*rule.text = std::string(trim_white_space(rest)); break;
        case KeyAction::optional_text: entry.*rule.optional = std::string(trim_white_space(rest)); break;
        case KeyAction::valid_thru: apply_valid_thru(rest, entry); break;
        case KeyAction::comment: open_value(KasperskyOpenValue::comment, line, rest, state); break;
        case KeyAction::note_text: open_value(KasperskyOpenValue::note_text, line, rest, state); break;
    }
}

// Separators are "---" exactly and anything starting with "===="; shorter lines carry nothing.
constexpr std::size_t min_content_line_bytes = 5;

}  // namespace

std::optional<KasperskySection> kaspersky_section_header(std::string_view line) {
    const std::string lower = ascii_lower(line);
    for (const auto& header : section_headers) {
        if (lower == header.line) return header.section;
    }
    return std::nullopt;
}

bool read_kaspersky_line(std::string_view line, KasperskyTextState& state) {
    const std::string_view trimmed = trim_white_space(line);
    if (trimmed == "---" || trimmed.starts_with("====")) return true;
    if (state.open != KasperskyOpenValue::none) {
        // Inside a comment or note text no line is a key or a header.
        state.entry.comment += '\n';
        state.entry.comment += line;
        return false;
    }
    if (trimmed.size() < min_content_line_bytes) return false;
    if (const auto header = kaspersky_section_header(trimmed)) {
        state.section = *header;  // the entry gathered so far stays and takes the new section's kind
        return false;
    }
    if (const KeyRule* rule = find_key_rule(trimmed)) apply_key(*rule, line, trimmed, state);
    return false;
}

void close_kaspersky_value(KasperskyTextState& state) {
    if (state.open == KasperskyOpenValue::none) return;
    std::string& value = state.entry.comment;
    const std::string_view kept = trim_white_space(value);
    const auto begin = static_cast<std::size_t>(kept.data() - value.data());
    value.erase(begin + kept.size()).erase(0, begin);
    // The whole comment, as the CSV notes are searched; a secret key line earlier in the entry is
    // the better source.
    if (state.open == KasperskyOpenValue::comment && !state.entry.totp) state.entry.totp = extract_otp_secret(value);
    state.open = KasperskyOpenValue::none;
}

// ---- items ----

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

std::optional<std::string> comment_notes(const KasperskyEntry& entry) {
    if (entry.comment.empty()) return std::nullopt;
    return entry.comment;
}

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
    if (e.street.empty() && e.name.empty() && e.zip.empty()) return std::nullopt;
    std::string title = or_default(e.name, untitled_address);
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
    return login_item(entry);
}

// ---- the export ----

bool add_kaspersky_entry(Vault& vault, KasperskySection section, KasperskyEntry& entry, const VaultFolder& folder,
                         const DateTime& now, RandomSource& random) {
    auto item = item_from_kaspersky_entry(section, entry);
    reset_kaspersky_entry(entry);
    if (!item) return false;
    append_imported_item(vault, std::move(*item), folder, now, random);
    return true;
}

std::size_t parse_kaspersky_text(std::string_view text, Vault& vault, const VaultFolder& folder, const DateTime& now,
                                 RandomSource& random) {
    KasperskyTextState state;
    std::size_t count = 0;
    const auto hand_over = [&] {
        close_kaspersky_value(state);
        if (add_kaspersky_entry(vault, state.section, state.entry, folder, now, random)) ++count;
    };
    // A leading byte-order mark would hide the first header or key.
    for_each_kaspersky_line(drop_byte_order_mark(text), [&](std::string_view line) {
        if (read_kaspersky_line(line, state)) hand_over();
    });
    hand_over();
    return count;
}

}  // namespace tarvek::core
