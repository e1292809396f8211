#pragma once
// Reading a whole small file (the vault file, the old vault before its backup, the paired-phone slot).

#include <filesystem>
#include <string>

#include "core/core_error.h"
#include "core/file_identity.h"

namespace tarvek::core {

// The file's bytes, read into one buffer of the size the file has when opened (a file that grows
// meanwhile is read to its end all the same). Fails with Io and the system's error, a folder at the
// path included.
CoreResult<std::string> read_whole_file(const std::filesystem::path& path);

// The file's first `bytes` bytes (fewer when it is shorter), with read_whole_file's errors.
CoreResult<std::string> read_file_start(const std::filesystem::path& path, std::size_t bytes);

// The bytes with the identity of the file they came from, taken from the descriptor that read them, so a
// name replaced meanwhile cannot mislead; a change made while the bytes were read shows as another identity.
struct LargeFile {
    std::string text;
    FileIdentity identity;
};
CoreResult<LargeFile> read_large_file(const std::filesystem::path& path);

}  // namespace tarvek::core
