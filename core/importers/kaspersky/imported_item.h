#pragma once
// An entry of an export ready to become a vault item.

#include <optional>
#include <string>

#include "core/models/vault.h"

namespace tarvek::core {

struct ImportedItem {
    std::string title;
    ItemCategory category = ItemCategory::login;
    ItemData data;
    std::optional<std::string> notes;
};

}  // namespace tarvek::core
