#pragma once
// The login that one record of a CSV export yields, before it becomes a vault item.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/importers/kaspersky/csv_columns.h"
#include "core/models/vault.h"

namespace tarvek::core {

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

}  // namespace tarvek::core
