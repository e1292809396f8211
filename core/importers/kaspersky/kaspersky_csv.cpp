#include "core/importers/kaspersky/kaspersky_csv.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/importers/kaspersky/kaspersky_import.h"
#include "core/text/byte_blocks.h"
#include "core/text/unicode.h"
#include "core/text/utf8.h"

namespace tarvek::core {

// ---- records ----

namespace {

bool is_line_end(char c) { return c == '\r' || c == '\n'; }

using byte_blocks::block;

// The estimate looks at 64 bytes at a time: bit i of a mask stands for byte i.
constexpr std::size_t chunk = 64;

std::uint64_t chunk_equal(const char* bytes, char c) {
    std::uint64_t mask = 0;
    for (std::size_t i = 0; i < chunk; i += block) mask |= std::uint64_t{byte_blocks::equal(bytes + i, c)} << i;
    return mask;
}

// Bit i becomes the parity of bits 0 to i.
std::uint64_t prefix_parity(std::uint64_t bits) {
#pragma GCC unroll 6
    for (std::size_t shift = 1; shift < chunk; shift *= 2) bits ^= bits << shift;
    return bits;
}

// Few bits are set: one step per bit.
std::size_t count_bits(std::uint64_t bits) {
    std::size_t count = 0;
    for (; bits != 0; bits &= bits - 1) ++count;
    return count;
}

}  // namespace

std::size_t csv_record_estimate(std::string_view text) {
    // A bound on the room reserved ahead: beyond it the items grow as they come.
    constexpr std::size_t most = std::size_t{1} << 18;
    std::size_t lines = 1;
    bool quoted = false;  // whether the bytes so far leave a quote open
    std::size_t pos = 0;
    for (; pos + chunk <= text.size(); pos += chunk) {
        const std::uint64_t quotes = chunk_equal(text.data() + pos, '"');
        const std::uint64_t ends = chunk_equal(text.data() + pos, '\n');
        // Bit i: whether byte i ends inside quotes.
        const std::uint64_t inside = prefix_parity(quotes) ^ (quoted ? ~std::uint64_t{0} : 0);
        lines += count_bits(ends & ~inside);
        quoted = (inside >> (chunk - 1)) != 0;
    }
    for (; pos < text.size(); ++pos) {
        quoted ^= text[pos] == '"';
        lines += !quoted && text[pos] == '\n';
    }
    return lines < most ? lines : most;
}

namespace {

// The position after the line end at pos (CR, LF or CRLF).
std::size_t after_line_end(std::string_view text, std::size_t pos) {
    return text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n' ? pos + 2 : pos + 1;
}

// The first comma or line end at or after `from`, else the text's end. `high` gathers the non-ASCII
// bytes of every block looked at (a block may reach past the stop, which only costs a closer look).
std::size_t unquoted_end(std::string_view text, std::size_t from, std::uint32_t& high) {
    std::size_t pos = from;
    for (; pos + block <= text.size(); pos += block) {
        const char* bytes = text.data() + pos;
        high |= byte_blocks::high(bytes);
        const std::uint32_t stops =
            byte_blocks::equal(bytes, ',') | byte_blocks::equal(bytes, '\r') | byte_blocks::equal(bytes, '\n');
        if (stops != 0) return pos + static_cast<std::size_t>(std::countr_zero(stops));
    }
    for (; pos < text.size() && text[pos] != ',' && !is_line_end(text[pos]); ++pos) high |= text[pos] & 0x80;
    return pos;
}

// The first quote at or after `from`, else the text's end; `high` as above.
std::size_t next_quote(std::string_view text, std::size_t from, std::uint32_t& high) {
    std::size_t pos = from;
    for (; pos + block <= text.size(); pos += block) {
        const char* bytes = text.data() + pos;
        high |= byte_blocks::high(bytes);
        if (const std::uint32_t quotes = byte_blocks::equal(bytes, '"'); quotes != 0)
            return pos + static_cast<std::size_t>(std::countr_zero(quotes));
    }
    for (; pos < text.size() && text[pos] != '"'; ++pos) high |= text[pos] & 0x80;
    return pos;
}

bool ends_field(std::string_view text, std::size_t pos) {
    return pos >= text.size() || text[pos] == ',' || is_line_end(text[pos]);
}

}  // namespace

std::size_t CsvReader::read_built_field(std::size_t pos, std::size_t quote, std::string& field) {
    // The quote at `quote` is followed by another quote or by literal text: build the field.
    field.assign(text_.substr(pos + 1, quote - pos - 1));
    pos = quote + 1;
    while (pos < text_.size() && text_[pos] == '"') {
        field += '"';
        quote = next_quote(text_, pos + 1, high_);
        field.append(text_.substr(pos + 1, quote - pos - 1));
        if (quote == text_.size()) return quote;  // unterminated: the rest of the text
        pos = quote + 1;
    }
    if (ends_field(text_, pos)) return pos;
    // Whatever follows the closing quote up to the separator is literal.
    const std::size_t end = unquoted_end(text_, pos, high_);
    field.append(text_.substr(pos, end - pos));
    return end;
}

CsvRead CsvReader::next(std::vector<std::string_view>& fields) {
    const std::string_view text = text_;
    std::size_t pos = pos_;
    // Blank lines are no records: otherwise each would become an empty entry.
    while (pos < text.size() && is_line_end(text[pos])) pos = after_line_end(text, pos);
    if (pos >= text.size()) {
        pos_ = pos;
        return CsvRead::end;
    }

    fields.clear();
    built_fields_.clear();
    high_ = 0;
    const std::size_t record_start = pos;
    while (true) {
        if (pos >= text.size() || text[pos] != '"') {
            const std::size_t end = unquoted_end(text, pos, high_);
            fields.push_back(text.substr(pos, end - pos));
            pos = end;
        } else if (const std::size_t quote = next_quote(text, pos + 1, high_); quote == text.size()) {
            fields.push_back(text.substr(pos + 1));  // unterminated: the rest of the text
            pos = quote;
        } else if (ends_field(text, quote + 1)) {
            fields.push_back(text.substr(pos + 1, quote - pos - 1));
            pos = quote + 1;
        } else {
            const std::size_t buffer = built_fields_.size();
            if (buffer == buffers_.size()) buffers_.emplace_back();
            built_fields_.push_back(fields.size());
            pos = read_built_field(pos, quote, buffers_[buffer]);
            fields.push_back(buffers_[buffer]);
        }
        if (pos >= text.size() || is_line_end(text[pos])) break;
        ++pos;  // the comma; one at the very end leaves an empty last field
    }
    const std::string_view record = text.substr(record_start, pos - record_start);
    pos_ = pos < text.size() ? after_line_end(text, pos) : pos;
    // Growing buffers_ may have moved the strings of earlier fields.
    for (std::size_t i = 0; i < built_fields_.size(); ++i) fields[built_fields_[i]] = buffers_[i];
    // Fields are the record's text cut (and quotes dropped) at ASCII bytes only, so a valid record has
    // valid fields; an invalid one may still have them (halves of a character joined around a quote).
    // The scans saw every byte of the record: without a non-ASCII byte it is valid as it stands.
    bool valid = high_ == 0 || is_valid_utf8(record);
    if (!valid) valid = std::all_of(fields.begin(), fields.end(), [](std::string_view f) { return is_valid_utf8(f); });
    return valid ? CsvRead::record : CsvRead::unreadable;
}

CsvRead CsvReader::next(std::vector<std::string>& fields) {
    const CsvRead read = next(views_);
    if (read == CsvRead::end) return read;
    fields.resize(views_.size());
    for (std::size_t i = 0; i < views_.size(); ++i) fields[i].assign(views_[i]);
    return read;
}

// ---- columns ----

namespace {

bool contains_any(std::string_view text, std::initializer_list<std::string_view> needles) {
    for (const std::string_view needle : needles) {
        if (text.find(needle) != std::string_view::npos) return true;
    }
    return false;
}

bool is_username_header(std::string_view lower) {
    return lower == "username" || lower == "login" || contains_any(lower, {"usuário", "login name"});
}

std::optional<std::size_t>& column_of(CsvColumns& columns, CsvRole role) {
    switch (role) {
        case CsvRole::title: return columns.title;
        case CsvRole::address: return columns.address;
        case CsvRole::username: return columns.username;
        case CsvRole::password: return columns.password;
        case CsvRole::notes: return columns.notes;
    }
    return columns.notes;
}

}  // namespace

std::optional<CsvRole> csv_header_role(std::string_view header) {
    const std::string lower = to_lower_full(header);
    const bool username = is_username_header(lower);
    // "Username" and "Login name" contain "name" but are user-name columns, so the title row
    // gives way to the user-name row.
    if (!username && contains_any(lower, {"website name", "name", "title", "nome"})) return CsvRole::title;
    if (contains_any(lower, {"url", "link", "website url"})) return CsvRole::address;
    if (username) return CsvRole::username;
    if (contains_any(lower, {"password", "senha"})) return CsvRole::password;
    if (contains_any(lower, {"comment", "nota", "notes"})) return CsvRole::notes;
    return std::nullopt;
}

CsvColumns assign_csv_columns(const std::vector<std::string>& headers) {
    CsvColumns columns;
    for (std::size_t i = 0; i < headers.size(); ++i) {
        const auto role = csv_header_role(headers[i]);
        if (!role) continue;
        auto& column = column_of(columns, *role);
        if (!column) column = i;
    }
    return columns;
}

// ---- logins ----

namespace {

// The title of a record that has no title field at all.
constexpr std::string_view untitled = "Sem Título";
// The title of a record whose title field is blank and which has no address.
constexpr std::string_view imported_account = "Conta Importada";

// The trimmed field of the column, or `absent` when there is no such column or the record is too short.
std::string_view field_or(const std::vector<std::string_view>& fields, std::optional<std::size_t> column,
                          std::string_view absent) {
    return column && *column < fields.size() ? trim_white_space(fields[*column]) : absent;
}

}  // namespace

std::optional<CsvLoginView> csv_login_view(const std::vector<std::string_view>& fields, const CsvColumns& columns) {
    CsvLoginView login;
    login.title = field_or(fields, columns.title, untitled);
    login.username = field_or(fields, columns.username, "");
    login.password = field_or(fields, columns.password, "");
    login.url = field_or(fields, columns.address, "");
    if (login.title.empty()) {
        if (login.username.empty() && login.password.empty()) return std::nullopt;
        login.title = login.url.empty() ? imported_account : login.url;
    }
    login.notes = field_or(fields, columns.notes, "");
    return login;
}

void store_csv_login(const CsvLoginView& login, std::string& title, LoginPayload& payload,
                     std::optional<std::string>& notes) {
    title.assign(login.title);
    payload.username.assign(login.username);
    payload.password.assign(login.password);
    payload.url.assign(login.url);
    if (!login.notes.empty()) {
        payload.totp_secret = extract_otp_secret(login.notes);
        notes.emplace(login.notes);
    }
}

std::optional<CsvLogin> csv_login_from_record(const std::vector<std::string>& fields, const CsvColumns& columns) {
    const std::vector<std::string_view> views(fields.begin(), fields.end());
    const auto view = csv_login_view(views, columns);
    if (!view) return std::nullopt;
    CsvLogin login;
    LoginPayload payload;
    store_csv_login(*view, login.title, payload, login.notes);
    login.username = std::move(payload.username);
    login.password = std::move(payload.password);
    login.url = std::move(payload.url);
    login.totp_secret = std::move(payload.totp_secret);
    return login;
}

// ---- the export ----

CoreResult<std::size_t> import_kaspersky_csv(std::string_view text, Vault& vault, const VaultFolder& folder,
                                             const DateTime& now, RandomSource& random) {
    // A leading byte-order mark would hide the first header.
    CsvReader reader(drop_byte_order_mark(text));
    std::vector<std::string> headers;
    const CsvRead header = reader.next(headers);
    if (header == CsvRead::unreadable) return make_unexpected(import_error("cabeçalho CSV com UTF-8 inválido"));
    if (header == CsvRead::end) return std::size_t{0};

    const CsvColumns columns = assign_csv_columns(headers);
    if (!columns.username && !columns.password) return std::size_t{0};
    vault.items.reserve(vault.items.size() + csv_record_estimate(text));

    // Each value is copied once, from the text into the item it belongs to.
    std::vector<std::string_view> fields;
    std::size_t count = 0;
    for (CsvRead read; (read = reader.next(fields)) != CsvRead::end;) {
        if (read == CsvRead::unreadable) continue;
        const auto login = csv_login_view(fields, columns);
        if (!login) continue;
        VaultItem& item = append_imported_item(vault, ItemCategory::login, folder, now, random);
        store_csv_login(*login, item.title, std::get<LoginPayload>(item.data), item.notes);
        ++count;
    }
    return count;
}

}  // namespace tarvek::core
