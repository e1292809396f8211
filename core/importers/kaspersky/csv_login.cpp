#include "core/importers/kaspersky/csv_login.h"

#include "core/importers/kaspersky/otp_secret.h"
#include "core/text/unicode.h"

namespace tarvek::core {

namespace {

// The title of a record that has no title field at all.
constexpr std::string_view untitled = "Sem Título";
// The title of a record whose title field is blank and which has no address.
constexpr std::string_view imported_account = "Conta Importada";

std::optional<std::string_view> field_at(const std::vector<std::string>& fields, std::optional<std::size_t> column) {
    if (!column || *column >= fields.size()) return std::nullopt;
    return trim_white_space(fields[*column]);
}

std::string value_at(const std::vector<std::string>& fields, std::optional<std::size_t> column) {
    return std::string(field_at(fields, column).value_or(""));
}

}  // namespace

std::optional<CsvLogin> csv_login_from_record(const std::vector<std::string>& fields, const CsvColumns& columns) {
    CsvLogin login;
    login.title = std::string(field_at(fields, columns.title).value_or(untitled));
    login.username = value_at(fields, columns.username);
    login.password = value_at(fields, columns.password);
    login.url = value_at(fields, columns.address);
    if (login.title.empty()) {
        if (login.username.empty() && login.password.empty()) return std::nullopt;
        login.title = login.url.empty() ? std::string(imported_account) : login.url;
    }
    if (std::string notes = value_at(fields, columns.notes); !notes.empty()) {
        login.totp_secret = extract_otp_secret(notes);
        login.notes = std::move(notes);
    }
    return login;
}

}  // namespace tarvek::core
