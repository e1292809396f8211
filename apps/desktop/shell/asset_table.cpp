/*
 * Finds an embedded file by a linear scan for an exact path; the first match wins.
 */
#include "apps/desktop/shell/asset_table.h"

namespace tarvek::app {

const EmbeddedAsset* find_asset(AssetTable assets, std::string_view path) {
    for (const auto& asset : assets) {
        if (asset.path == path) return &asset;
    }
    return nullptr;
}

}  // namespace tarvek::app
