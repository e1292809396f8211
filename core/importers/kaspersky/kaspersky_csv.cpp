#include "core/importers/kaspersky/kaspersky_csv.h"

#include <string>
#include <utility>
#include <vector>

#include "core/huge_pages.h"
#include "core/importers/kaspersky/csv_columns.h"
#include "core/importers/kaspersky/csv_login.h"
#include "core/importers/kaspersky/csv_reader.h"
#include "core/importers/kaspersky/imported_item.h"
#include "core/text/utf8.h"

namespace tarvek::core {

namespace {

ImportedItem login_item(CsvLogin login) {
    LoginPayload payload{std::move(login.username), std::move(login.password), std::move(login.url),
                         std::move(login.totp_secret)};
    return ImportedItem{std::move(login.title), ItemCategory::login, std::move(payload), std::move(login.notes)};
}

}  // namespace

CoreResult<std::size_t> import_kaspersky_csv(std::string_view text, Vault& vault, const VaultFolder& folder,
                                             const DateTime& now, RandomSource& random) {
    // A leading byte-order mark would hide the first header.
    CsvReader reader(drop_byte_order_mark(text));
    std::vector<std::string> fields;
    const CsvRead header = reader.next(fields);
    if (header == CsvRead::unreadable) return make_unexpected(import_error("cabeçalho CSV com UTF-8 inválido"));
    if (header == CsvRead::end) return std::size_t{0};

    const CsvColumns columns = assign_csv_columns(fields);
    if (!columns.username && !columns.password) return std::size_t{0};
    reserve_more(vault.items, csv_record_estimate(text));

    std::size_t count = 0;
    for (CsvRead read; (read = reader.next(fields)) != CsvRead::end;) {
        if (read == CsvRead::unreadable) continue;
        auto login = csv_login_from_record(fields, columns);
        if (!login) continue;
        append_imported_item(vault, login_item(std::move(*login)), folder, now, random);
        ++count;
    }
    return count;
}

}  // namespace tarvek::core
