#pragma once
// The login that one record of a CSV export yields, before it becomes a vault item.

#include <optional>
#include <string>
#include <vector>

#include "core/importers/kaspersky/csv_columns.h"

namespace tarvek::core {

struct CsvLogin {
    std::string title;
    std::string username;
    std::string password;
    std::string url;
    std::optional<std::string> notes;
    std::optional<std::string> totp_secret;
};

// The record's values by column, trimmed, with the import's defaults. Nothing when the record has
// a blank title and neither a user name nor a password.
std::optional<CsvLogin> csv_login_from_record(const std::vector<std::string>& fields, const CsvColumns& columns);

}  // namespace tarvek::core
