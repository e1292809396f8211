#include "core/importers/kaspersky/kaspersky_text_lines.h"

#include <array>
#include <string>

#include "core/importers/kaspersky/otp_secret.h"
#include "core/text/unicode.h"

namespace tarvek::core {

namespace {

using TextField = std::string KasperskyEntry::*;
using OptionalField = std::optional<std::string> KasperskyEntry::*;

enum class KeyAction { text, optional_text, comment, valid_thru };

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
    text_key("Application: ", &KasperskyEntry::name),
    text_key("Card name: ", &KasperskyEntry::name),
    text_key("Name: ", &KasperskyEntry::name),
    text_key("Website URL: ", &KasperskyEntry::url),
    text_key("Login: ", &KasperskyEntry::login),
    text_key("Login name: ", &KasperskyEntry::login),
    text_key("Password: ", &KasperskyEntry::password),
    KeyRule{"Comment: ", KeyAction::comment},
    text_key("Text: ", &KasperskyEntry::comment),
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

void apply_comment(std::string_view value, KasperskyEntry& entry) {
    entry.comment = std::string(value);
    // A secret key line earlier in the entry is the better source; a later one replaces this.
    if (!entry.totp) entry.totp = extract_otp_secret(entry.comment);
}

void apply_rule(const KeyRule& rule, std::string_view rest, KasperskyEntry& entry) {
    const std::string_view value = trim_white_space(rest);
    switch (rule.action) {
        case KeyAction::text: entry.*rule.text = std::string(value); break;
        case KeyAction::optional_text: entry.*rule.optional = std::string(value); break;
        case KeyAction::comment: apply_comment(value, entry); break;
        case KeyAction::valid_thru: apply_valid_thru(rest, entry); break;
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

bool apply_kaspersky_key_line(std::string_view line, KasperskyEntry& entry) {
    for (const auto& rule : key_rules) {
        if (line.starts_with(rule.key)) {
            apply_rule(rule, line.substr(rule.key.size()), entry);
            return true;
        }
    }
    return false;
}

bool read_kaspersky_line(std::string_view line, KasperskySection& section, KasperskyEntry& entry) {
    if (line == "---" || line.starts_with("====")) return true;
    if (line.size() < min_content_line_bytes) return false;
    if (const auto header = kaspersky_section_header(line)) {
        section = *header;  // the entry gathered so far stays and takes the new section's kind
        return false;
    }
    apply_kaspersky_key_line(line, entry);
    return false;
}

}  // namespace tarvek::core
