#pragma once
// Reading a whole small file (the vault file, the old vault before its backup, the paired-phone slot).

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "core/core_error.h"
#include "core/file_identity.h"

namespace tarvek::core {

// A file's bytes as one reading through one descriptor gave them, with the identity of the file they came
// from, taken from that descriptor when it was opened, so a name replaced meanwhile cannot mislead; a change
// made while the bytes were read shows as another identity.
struct FileText {
    std::string text;
    FileIdentity identity;
};

// The file's bytes, read into one buffer of the size the file has when opened (a file that grows
// meanwhile is read to its end all the same). `started`, when given, is handed the first `start_size`
// bytes (all of a shorter file) as soon as they are read, before the rest: work that needs only them can
// begin. Fails with Io and the system's error, a folder at the path included.
CoreResult<FileText> read_file(const std::filesystem::path& path, std::size_t start_size = 0,
                               const std::function<void(std::string_view start)>& started = {});

// The same, the bytes alone.
CoreResult<std::string> read_whole_file(const std::filesystem::path& path);

}  // namespace tarvek::core
