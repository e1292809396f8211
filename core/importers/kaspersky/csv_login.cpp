#include "core/importers/kaspersky/csv_login.h"

#include "core/importers/kaspersky/otp_secret.h"
#include "core/text/unicode.h"

namespace tarvek::core {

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

}  // namespace tarvek::core
