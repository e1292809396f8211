#pragma once
// Which column of a CSV export holds which part of a login, decided once from the header row.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvek::core {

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

}  // namespace tarvek::core
