#pragma once
// A fresh vault item around a title, kind, folder and payload.

#include <string>
#include <vector>

#include "core/date_time.h"
#include "core/models/vault.h"
#include "core/random.h"

namespace tarvek::core {

// A new random version 4 id, not a favourite, no notes, no tags, created and updated at `now`.
// The title is kept as given; `category` is not checked against the payload's kind. Cannot fail.
VaultItem new_vault_item(std::string title, ItemCategory category, VaultFolder folder, ItemData data,
                         DateTime now, RandomSource& random);

// The same built in place at the end of items, with an empty title and an empty login as payload for
// the caller to fill: no item is moved.
VaultItem& emplace_new_vault_item(VaultItems& items, ItemCategory category, VaultFolder folder,
                                  DateTime now, RandomSource& random);

// The same, at the current UTC time with the operating system's generator.
VaultItem new_vault_item(std::string title, ItemCategory category, VaultFolder folder, ItemData data);

}  // namespace tarvek::core
