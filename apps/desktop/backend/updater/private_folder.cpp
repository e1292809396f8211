/*
 * Creates the update's folder and the files in it, with errno turned into text on failure. A
 * PrivateFolder exists only once its folder does, and its destructor removes the tree, so it must
 * outlive any use of the files by path.
 */
#include "apps/desktop/backend/updater/private_folder.h"

#include <fcntl.h>
#include <stdlib.h>

#include <cerrno>
#include <system_error>

namespace tarvek::backend {

std::string system_error_text(int error) { return std::system_category().message(error); }

AppResult<PrivateFolder> PrivateFolder::create() {
    std::error_code error;
    std::filesystem::path base = std::filesystem::temp_directory_path(error);
    if (error) base = "/tmp";
    // mkdtemp replaces the six X in place, so pattern then holds the real path.
    std::string pattern = (base / "tarvek-update-XXXXXX").string();
    // mkdtemp makes the folder 0700 under a name nobody could have guessed and reserved.
    if (::mkdtemp(pattern.data()) == nullptr) return core::make_unexpected(system_error_text(errno));
    return PrivateFolder(pattern);
}

PrivateFolder::~PrivateFolder() {
    // Empty after a move: the new owner removes the folder.
    if (path_.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

AppResult<OwnedFd> PrivateFolder::create_file(std::string_view name) const {
    const auto file = path_ / name;
    OwnedFd fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd) return core::make_unexpected(system_error_text(errno));
    return fd;
}

}  // namespace tarvek::backend
