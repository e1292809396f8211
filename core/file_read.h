#pragma once
// Reading a whole small file (the vault file, the old vault before its backup, the paired-phone slot).

#include <filesystem>
#include <string>

#include "core/core_error.h"

namespace tarvek::core {

// The file's bytes, read into one buffer of the size the file has when opened (a file that grows
// meanwhile is read to its end all the same). Fails with Io and the system's error, a folder at the
// path included.
CoreResult<std::string> read_whole_file(const std::filesystem::path& path);

}  // namespace tarvek::core
