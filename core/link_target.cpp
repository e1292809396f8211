/*
 * Follows a chain of symbolic links one name at a time until lstat finds something that is no
 * link, or nothing at all.
 */
#include "core/link_target.h"

#include <sys/stat.h>

#include <cerrno>
#include <system_error>

namespace tarvek::core {

namespace {

// The kernel's own limit on links followed in one lookup (MAXSYMLINKS).
constexpr int max_links = 40;

}  // namespace

CoreResult<std::filesystem::path> final_link_target(const std::filesystem::path& path) {
    std::filesystem::path current = path;
    for (int followed = 0;; ++followed) {
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;
        // Checked only once another link is found, so a chain of exactly 40 links still resolves
        // and the 41st fails.
        if (followed == max_links) return make_unexpected(io_error_from_errno(ELOOP));
        std::error_code error;
        const std::filesystem::path target = std::filesystem::read_symlink(current, error);
        if (error) return make_unexpected(io_error_from_errno(error.value()));
        // An absolute target replaces the folder when joined: from /a/l, target b gives /a/b, but
        // /c gives /c.
        current = current.parent_path() / target;
    }
}

}  // namespace tarvek::core
