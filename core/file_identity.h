#pragma once
// Which file a name leads to, exactly enough to tell whether another writer has replaced or rewritten it
// since it was read or written: the device and inode say which file, the size and the modification time
// to the nanosecond whether its content is still the same.

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <optional>

#include "core/core_error.h"

namespace tarvek::core {

struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modified_seconds = 0;
    std::int64_t modified_nanoseconds = 0;

    bool operator==(const FileIdentity&) const = default;
};

FileIdentity identity_of(const struct stat& info);

// The identity of what path leads to, links followed; nothing when no file is there (the name or a
// folder on its way missing). Fails with Io and the system's error when it cannot be looked up.
CoreResult<std::optional<FileIdentity>> identity_at(const std::filesystem::path& path);

}  // namespace tarvek::core
