#pragma once
// The page built into the program (generated at build time from apps/desktop/ui's dist/).

#include "apps/desktop/shell/asset_table.h"

namespace tarvek::app {

AssetTable embedded_assets();

}  // namespace tarvek::app
