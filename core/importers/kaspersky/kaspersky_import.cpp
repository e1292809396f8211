#include "core/importers/kaspersky/kaspersky_import.h"

#include "core/importers/kaspersky/kaspersky_csv.h"
#include "core/importers/kaspersky/kaspersky_text.h"

namespace tarvek::core {

std::size_t import_kaspersky(std::string_view text, Vault& vault, const VaultFolder& folder, const DateTime& now,
                             RandomSource& random) {
    // One identifier per item: drawn in batches, not one system call each.
    BatchedRandom ids(random);
    // A CSV header that cannot be read only means the text is no CSV export; its message is dropped.
    const auto csv = import_kaspersky_csv(text, vault, folder, now, ids);
    if (csv && *csv > 0) return *csv;
    return parse_kaspersky_text(text, vault, folder, now, ids);
}

std::size_t import_kaspersky(std::string_view text, Vault& vault, const VaultFolder& folder) {
    return import_kaspersky(text, vault, folder, now_utc(), system_random());
}

}  // namespace tarvek::core
