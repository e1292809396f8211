#include "core/importers/kaspersky/kaspersky_import.h"

#include <bit>
#include <cstdint>
#include <utility>

#include "core/importers/kaspersky/kaspersky_csv.h"
#include "core/importers/kaspersky/kaspersky_text.h"
#include "core/models/new_vault_item.h"
#include "core/text/byte_blocks.h"
#include "core/text/unicode.h"
#include "core/text/utf8.h"

namespace tarvek::core {

std::size_t import_kaspersky(std::string_view text, Vault& vault, const VaultFolder& folder, const DateTime& now,
                             RandomSource& random) {
    // One identifier per item: drawn in batches, not one system call each.
    BatchedRandom ids(random);
    // A CSV header that cannot be read only means the text is no CSV export; its message is dropped.
    const auto csv = import_kaspersky_csv(text, vault, folder, now, ids);
    if (csv && *csv > 0) return *csv;
    return parse_kaspersky_text(text, vault, folder, now, ids);
}

std::size_t import_kaspersky(std::string_view text, Vault& vault, const VaultFolder& folder) {
    return import_kaspersky(text, vault, folder, now_utc(), system_random());
}

// ---- items ----

namespace {

// Marks where an item came from, so the user can find everything one import added.
constexpr std::string_view import_tag = "Kaspersky";

}  // namespace

VaultItem& append_imported_item(Vault& vault, ItemCategory category, const VaultFolder& folder, const DateTime& now,
                                RandomSource& random) {
    VaultItem& added = emplace_new_vault_item(vault.items, category, folder, now, random);
    added.tags.emplace_back(import_tag);
    vault.updated_at = now;
    return added;
}

void append_imported_item(Vault& vault, ImportedItem item, const VaultFolder& folder, const DateTime& now,
                          RandomSource& random) {
    VaultItem& added = append_imported_item(vault, item.category, folder, now, random);
    added.title = std::move(item.title);
    added.data = std::move(item.data);
    added.notes = std::move(item.notes);
}

// ---- TOTP secrets ----

namespace {

constexpr std::string_view secret_marker = "secret=";
// Shorter values cannot be a usable Base32 secret.
constexpr std::size_t min_secret_bytes = 8;

// The length of the leading run without "&" and White_Space characters.
std::size_t secret_length(std::string_view text) {
    std::size_t pos = 0;
    // ASCII a block at a time, up to the first '&', white space or non-ASCII byte.
    for (; pos + byte_blocks::block <= text.size(); pos += byte_blocks::block) {
        const char* bytes = text.data() + pos;
        const std::uint32_t stops =
            byte_blocks::equal(bytes, '&') | byte_blocks::ascii_white_space(bytes) | byte_blocks::high(bytes);
        if (stops != 0) {
            pos += static_cast<std::size_t>(std::countr_zero(stops));
            break;
        }
    }
    while (pos < text.size() && text[pos] != '&') {
        if (const auto c = static_cast<unsigned char>(text[pos]); c < 0x80) {
            if (is_ascii_white_space(c)) break;
            ++pos;
            continue;
        }
        std::size_t next = pos;
        const auto code_point = decode_utf8_at(text, next);
        if (!code_point) {
            ++pos;  // an invalid byte is no white space; the case mapping replaces it
            continue;
        }
        if (is_white_space(*code_point)) break;
        pos = next;
    }
    return pos;
}

}  // namespace

std::optional<std::string> extract_otp_secret(std::string_view text) {
    const std::size_t marker = text.find(secret_marker);
    if (marker == std::string_view::npos) return std::nullopt;
    const std::string_view rest = text.substr(marker + secret_marker.size());
    // Stopping at white space keeps the words after a secret (the rest of a note) out of it.
    std::string secret = to_upper_full(rest.substr(0, secret_length(rest)));
    if (secret.size() < min_secret_bytes) return std::nullopt;
    return secret;
}

}  // namespace tarvek::core
