/*
 * Builds fresh vault items, either returned by value or placed at the end of a list. Both ways
 * share one helper for the id, category, folder and time stamps, so they can't drift apart in
 * these fields.
 */
#include "core/models/new_vault_item.h"

#include <utility>

namespace tarvek::core {

namespace {

void start_item(VaultItem& item, ItemCategory category, VaultFolder folder, DateTime now, RandomSource& random) {
    item.id = new_uuid_v4(random);
    item.category = category;
    item.folder = std::move(folder);
    item.favorite = false;
    // Both stamps take the same value, so an item never edited has equal times.
    item.created_at = now;
    item.updated_at = now;
}

}  // namespace

VaultItem new_vault_item(std::string title, ItemCategory category, VaultFolder folder, ItemData data,
                         DateTime now, RandomSource& random) {
    VaultItem item;
    start_item(item, category, std::move(folder), now, random);
    item.title = std::move(title);
    item.data = std::move(data);
    return item;
}

VaultItem& emplace_new_vault_item(VaultItems& items, ItemCategory category, VaultFolder folder,
                                  DateTime now, RandomSource& random) {
    // The returned reference points into items, so fill the item before adding others, which may
    // move it.
    VaultItem& item = items.emplace_back();
    start_item(item, category, std::move(folder), now, random);
    return item;
}

VaultItem new_vault_item(std::string title, ItemCategory category, VaultFolder folder, ItemData data) {
    return new_vault_item(std::move(title), category, std::move(folder), std::move(data), now_utc(), system_random());
}

}  // namespace tarvek::core
