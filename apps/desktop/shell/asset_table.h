#pragma once
// The page's files as the program carries them: compiled in, served from memory.

#include <span>
#include <string_view>

namespace tarvek::app {

struct EmbeddedAsset {
    std::string_view path;           // "/index.html", "/assets/index-abc123.js"
    std::string_view bytes;
    std::string_view script_digest;  // "'sha256-…'" for script files, empty otherwise
};

using AssetTable = std::span<const EmbeddedAsset>;

// The asset stored under exactly `path`, or nullptr.
const EmbeddedAsset* find_asset(AssetTable assets, std::string_view path);

}  // namespace tarvek::app
