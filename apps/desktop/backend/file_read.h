#pragma once
// Reading a whole small file (the slot, the vault before its backup).

#include <filesystem>
#include <optional>
#include <string>

namespace tarvek::backend {

// The file's bytes, or nothing when opening or any read fails (a folder at the path included).
std::optional<std::string> read_whole_file(const std::filesystem::path& path);

}  // namespace tarvek::backend
