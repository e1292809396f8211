#include "core/importers/kaspersky/kaspersky_text.h"

#include <utility>

#include "core/importers/kaspersky/imported_item.h"
#include "core/importers/kaspersky/kaspersky_sections.h"
#include "core/importers/kaspersky/kaspersky_text_lines.h"
#include "core/text/utf8.h"

namespace tarvek::core {

bool add_kaspersky_entry(Vault& vault, KasperskySection section, KasperskyEntry& entry, const VaultFolder& folder,
                         const DateTime& now, RandomSource& random) {
    auto item = item_from_kaspersky_entry(section, entry);
    reset_kaspersky_entry(entry);
    if (!item) return false;
    append_imported_item(vault, std::move(*item), folder, now, random);
    return true;
}

std::size_t parse_kaspersky_text(std::string_view text, Vault& vault, const VaultFolder& folder, const DateTime& now,
                                 RandomSource& random) {
    KasperskyTextState state;
    std::size_t count = 0;
    const auto hand_over = [&] {
        close_kaspersky_value(state);
        if (add_kaspersky_entry(vault, state.section, state.entry, folder, now, random)) ++count;
    };
    // A leading byte-order mark would hide the first header or key.
    for_each_kaspersky_line(drop_byte_order_mark(text), [&](std::string_view line) {
        if (read_kaspersky_line(line, state)) hand_over();
    });
    hand_over();
    return count;
}

}  // namespace tarvek::core
