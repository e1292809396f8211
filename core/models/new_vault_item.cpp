#include "core/models/new_vault_item.h"

#include <utility>

namespace tarvek::core {

VaultItem new_vault_item(std::string title, ItemCategory category, VaultFolder folder, ItemData data,
                         DateTime now, RandomSource& random) {
    VaultItem item;
    item.id = new_uuid_v4(random);
    item.title = std::move(title);
    item.category = category;
    item.folder = std::move(folder);
    item.favorite = false;
    item.data = std::move(data);
    item.created_at = now;
    item.updated_at = now;
    return item;
}

VaultItem new_vault_item(std::string title, ItemCategory category, VaultFolder folder, ItemData data) {
    return new_vault_item(std::move(title), category, std::move(folder), std::move(data), now_utc(), system_random());
}

}  // namespace tarvek::core
