/*
 * Turns what stat reports into a FileIdentity and keeps a missing file apart from a lookup that
 * failed.
 */
#include "core/file_identity.h"

#include <cerrno>

namespace tarvek::core {

FileIdentity identity_of(const struct stat& info) {
    return {.device = static_cast<std::uint64_t>(info.st_dev),
            .inode = static_cast<std::uint64_t>(info.st_ino),
            .size = static_cast<std::int64_t>(info.st_size),
            .modified_seconds = static_cast<std::int64_t>(info.st_mtim.tv_sec),
            .modified_nanoseconds = static_cast<std::int64_t>(info.st_mtim.tv_nsec)};
}

CoreResult<std::optional<FileIdentity>> identity_at(const std::filesystem::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) return std::optional(identity_of(info));
    // A missing name is a successful answer holding no identity; other errors, such as EACCES, are
    // returned as failures.
    if (errno == ENOENT) return std::optional<FileIdentity>();
    return make_unexpected(io_error_from_errno(errno));
}

}  // namespace tarvek::core
