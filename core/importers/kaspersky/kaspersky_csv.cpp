#include "core/importers/kaspersky/kaspersky_csv.h"

#include <string>
#include <vector>

#include "core/huge_pages.h"
#include "core/importers/kaspersky/csv_columns.h"
#include "core/importers/kaspersky/csv_login.h"
#include "core/importers/kaspersky/csv_reader.h"
#include "core/importers/kaspersky/imported_item.h"
#include "core/text/utf8.h"

namespace tarvek::core {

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
    reserve_more(vault.items, csv_record_estimate(text));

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
