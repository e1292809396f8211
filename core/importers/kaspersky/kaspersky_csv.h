#pragma once
// The CSV export: a header row naming the columns, then one login per record. A small CSV reader
// (comma-separated fields, RFC 4180 quotes where "" inside stands for one, records ending at CR, LF or
// CRLF, records of any length, nothing trimmed), the columns the header row assigns, and the login
// each record yields.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/core_error.h"
#include "core/date_time.h"
#include "core/models/vault.h"
#include "core/random.h"

namespace tarvek::core {

// ---- records ----

enum class CsvRead {
    record,      // fields hold the next record
    unreadable,  // the next record was consumed but is not valid UTF-8; fields are unspecified
    end,         // no record is left
};

// About how many records the text holds (line ends outside quotes, plus one, at most 262,144): enough
// to reserve room for the items of an export once instead of growing it record by record.
std::size_t csv_record_estimate(std::string_view text);

class CsvReader {
public:
    explicit CsvReader(std::string_view text) : text_(text) {}

    // Reads the next record into fields, reusing its strings. An empty line is no record.
    // Lenient by design: an unterminated quote runs to the end of the text, and a quote inside an
    // unquoted field (or after a closing quote) is kept as a literal character.
    CsvRead next(std::vector<std::string>& fields);

    // The same record as views: into the text where a field is a plain slice of it, else into this
    // reader's own buffers. The views stay valid until the next call.
    CsvRead next(std::vector<std::string_view>& fields);

private:
    // The quoted field starting at pos whose first inner quote, at `quote`, is doubled or followed by
    // text before the separator: built in field. Returns where the field ends.
    std::size_t read_built_field(std::size_t pos, std::size_t quote, std::string& field);

    std::string_view text_;
    std::size_t pos_ = 0;
    std::uint32_t high_ = 0;  // non-zero once the scans of this record met a non-ASCII byte
    std::vector<std::string> buffers_;       // the fields built, one buffer each
    std::vector<std::size_t> built_fields_;  // which field of the last record each buffer holds
    std::vector<std::string_view> views_;
};

// ---- columns ----
// Which column holds which part of a login, decided once from the header row.

enum class CsvRole { title, address, username, password, notes };

struct CsvColumns {
    std::optional<std::size_t> title;
    std::optional<std::size_t> address;
    std::optional<std::size_t> username;
    std::optional<std::size_t> password;
    std::optional<std::size_t> notes;
};

// The role a header asks for, from its full Unicode lower-case form (not trimmed); nothing when
// it matches no role.
std::optional<CsvRole> csv_header_role(std::string_view header);

// Roles from the headers, left to right; the first header for a role wins, later ones are ignored.
CsvColumns assign_csv_columns(const std::vector<std::string>& headers);

// ---- logins ----
// The login that one record yields, before it becomes a vault item.

struct CsvLogin {
    std::string title;
    std::string username;
    std::string password;
    std::string url;
    std::optional<std::string> notes;
    std::optional<std::string> totp_secret;
};

// The same values as views into the record (or into constant texts), before anything is copied.
// Notes are empty when absent; the TOTP secret is left to the caller.
struct CsvLoginView {
    std::string_view title;
    std::string_view username;
    std::string_view password;
    std::string_view url;
    std::string_view notes;
};

// The record's values by column, trimmed, with the import's defaults. Nothing when the record has
// a blank title and neither a user name nor a password.
std::optional<CsvLoginView> csv_login_view(const std::vector<std::string_view>& fields, const CsvColumns& columns);
// Copies the values into the parts of an item: notes only when not blank, and the TOTP secret they hold.
void store_csv_login(const CsvLoginView& login, std::string& title, LoginPayload& payload,
                     std::optional<std::string>& notes);

std::optional<CsvLogin> csv_login_from_record(const std::vector<std::string>& fields, const CsvColumns& columns);

// ---- the export ----

// Appends a login for each usable record and returns how many. Returns 0 without reading the records
// when the header names neither a user-name nor a password column; fails with an import error only
// when the header row cannot be read.
CoreResult<std::size_t> import_kaspersky_csv(std::string_view text, Vault& vault, const VaultFolder& folder,
                                             const DateTime& now, RandomSource& random);

}  // namespace tarvek::core
