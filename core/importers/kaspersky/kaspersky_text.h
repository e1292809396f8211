#pragma once
// The plain-text export: section headers, "Key: value" lines and separators between entries.
// A comment or note text runs from its key line to the entry's separator, line breaks and all.
// Each entry is gathered line by line, then becomes the item its section asks for.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/date_time.h"
#include "core/importers/kaspersky/kaspersky_import.h"
#include "core/models/vault.h"
#include "core/random.h"

namespace tarvek::core {

// ---- entries ----
// One entry of the export, gathered line by line, and the section it stands in.

// The part of the export an entry stands in; it decides the kind of item the entry becomes.
enum class KasperskySection { none, websites, applications, cards, addresses, notes };

struct KasperskyEntry {
    std::string name;
    std::string url;
    std::string login;
    std::string password;
    std::string comment;
    std::optional<std::string> totp;
    std::string cardholder;
    std::string card_number;
    std::string month;
    std::string year;
    std::string cvv;
    std::optional<std::string> pin;
    std::string recipient;
    std::string street;
    std::string number;
    std::optional<std::string> complement;
    std::string district;
    std::string city;
    std::string state;
    std::string zip;
    std::string country = "Brasil";  // an entry without a country line is taken to be in Brazil
    std::optional<std::string> phone;
};

// Back to the state of a fresh entry, ready for the next one.
void reset_kaspersky_entry(KasperskyEntry& entry);

// ---- lines ----
// The line rules: separators, section headers, "Key: value" lines, and the comment or note text that
// takes every line after its key.

// The value still taking lines: a comment or a note text runs from its key line to the separator.
enum class KasperskyOpenValue { none, comment, note_text };

// What the reader carries from one line to the next.
struct KasperskyTextState {
    KasperskySection section = KasperskySection::none;
    KasperskyEntry entry;
    KasperskyOpenValue open = KasperskyOpenValue::none;
};

// The section a whole (trimmed) line names, with only A-Z folded; nothing for any other line.
std::optional<KasperskySection> kaspersky_section_header(std::string_view line);

// Applies one line, as written without its line break, to the state. Returns true when the line is
// a separator, so the gathered entry must be closed and handed over.
bool read_kaspersky_line(std::string_view line, KasperskyTextState& state);

// Ends the open comment or note text: its ends trimmed, and a comment's TOTP secret taken from it
// when the entry has none. Call before each hand-over.
void close_kaspersky_value(KasperskyTextState& state);

// Calls visit with each line of the text as written, without its line break (an LF, and a CR right
// before it). An empty piece after a final LF is no line.
template <class Visit>
void for_each_kaspersky_line(std::string_view text, Visit&& visit) {
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        const std::size_t stop = end == std::string_view::npos ? text.size() : end;
        std::string_view line = text.substr(start, stop - start);
        if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
        visit(line);
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
}

// ---- items ----
// What a gathered entry becomes in each section: a login, a card, an address or a note.

// The item the entry yields in the section, or nothing when it lacks the fields that section needs.
std::optional<ImportedItem> item_from_kaspersky_entry(KasperskySection section, const KasperskyEntry& entry);

// Turns the entry into at most one item of the section's kind, appended to the vault with the time
// now. Returns whether an item was added; the entry is reset in either case.
bool add_kaspersky_entry(Vault& vault, KasperskySection section, KasperskyEntry& entry, const VaultFolder& folder,
                         const DateTime& now, RandomSource& random);

// Appends an item for each usable entry of the text and returns how many. Never fails: lines it does
// not know are ignored.
std::size_t parse_kaspersky_text(std::string_view text, Vault& vault, const VaultFolder& folder, const DateTime& now,
                                 RandomSource& random);

}  // namespace tarvek::core
