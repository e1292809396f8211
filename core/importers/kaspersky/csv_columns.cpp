/*
 * Works out from a CSV header row which column holds which login field. Each header is lowered and
 * tested for English and Portuguese words in a fixed order, the first match deciding its role, and
 * the column's index is then stored under that role.
 */
#include "core/importers/kaspersky/csv_columns.h"

#include <initializer_list>

#include "core/text/unicode.h"

namespace tarvek::core {

namespace {

bool contains_any(std::string_view text, std::initializer_list<std::string_view> needles) {
    for (const std::string_view needle : needles) {
        if (text.find(needle) != std::string_view::npos) return true;
    }
    return false;
}

bool is_username_header(std::string_view lower) {
    // "login" has to be the whole header, so that "Login password" still reaches the password
    // test.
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
    // Reached only by a value outside the enumerators; every path has to return a reference.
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
        // The first column with a role keeps it: with "Password" and then "Old password", the
        // password column stays 0.
        if (!column) column = i;
    }
    return columns;
}

}  // namespace tarvek::core
