#pragma once
// The manifest line that the maker's publishing step writes for a setup file.

#include <string>
#include <string_view>

#include "apps/desktop/backend/updater/sha256_stream.h"

namespace tarvek::backend::testing {

inline std::string sha256_hex_of(std::string_view bytes) {
    Sha256Stream digest;
    digest.update(bytes);
    return sha256_hex(digest.finish());
}

inline std::string manifest_line(const std::string& version, std::size_t size, const std::string& sha256) {
    return "tarvek-passwords " + version + " " + std::to_string(size) + " " + sha256 + "\n";
}

}  // namespace tarvek::backend::testing
