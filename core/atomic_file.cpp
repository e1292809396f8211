#include "core/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <system_error>
#include <utility>

#include "core/file_descriptor.h"
#include "core/random.h"
#include "core/text/hex.h"

namespace tarvek::core {
namespace {

Unexpected<CoreError> os_failure(int code) { return make_unexpected(io_error_from_errno(code)); }

// Only a plain file of ours with no other name may be reused: a FIFO would block the write, and a hard
// link or a symbolic link would carry it to a file outside the vault's names.
bool is_own_plain_file(int fd) {
    struct stat info {};
    return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_nlink == 1 && info.st_uid == ::geteuid();
}

// Opens path for new content, created with mode 0600 and truncated. Whatever else sits at the name is
// unlinked (never opened for writing, never truncated) and the name made anew with O_EXCL. O_NONBLOCK
// keeps a planted FIFO from stalling the open. Returns the descriptor, or -1 with errno set.
int open_private(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd >= 0) {
        if (is_own_plain_file(fd)) {
            if (::ftruncate(fd, 0) == 0) return fd;
            const int code = errno;
            ::close(fd);
            errno = code;
            return -1;
        }
        ::close(fd);
    } else if (errno != ELOOP && errno != ENXIO) {
        // ELOOP: a symbolic link; ENXIO: a FIFO with no reader. Anything else is a real failure.
        return -1;
    }
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) return -1;
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

int write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

// Mode 0600 also for a leftover file that was created with other permissions; then the content.
int fill(int fd, std::string_view bytes) {
    if (::fchmod(fd, 0600) != 0) return errno;
    return write_all(fd, bytes);
}

int sync_folder(const std::filesystem::path& folder) {
    FileDescriptor fd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0) return errno;
    if (::fsync(fd.get()) != 0) return errno;
    return fd.close_checked();
}

}  // namespace

std::filesystem::path temporary_path_for(const std::filesystem::path& path) {
    std::filesystem::path temporary = path;
    temporary.replace_extension("tmp");
    // A file that already ends in ".tmp" must not be its own temporary: a failed write would truncate
    // and then remove the very file it was meant to keep.
    if (temporary == path) temporary += ".tmp";
    return temporary;
}

std::filesystem::path fresh_sibling_name(const std::filesystem::path& path) {
    std::array<std::uint8_t, 6> bytes{};
    random_bytes(bytes);
    std::string suffix = ".";
    append_hex(suffix, bytes);
    std::filesystem::path name = path;
    name += suffix;
    return name;
}

StagedFile::StagedFile(std::filesystem::path path, std::filesystem::path temporary, FileIdentity identity)
    : path_(std::move(path)), temporary_(std::move(temporary)), identity_(identity) {}

StagedFile::StagedFile(StagedFile&& other) noexcept
    : path_(std::move(other.path_)), temporary_(std::exchange(other.temporary_, {})), identity_(other.identity_) {}

StagedFile::~StagedFile() {
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

CoreResult<StagedFile> StagedFile::write(const std::filesystem::path& path, std::string_view bytes) {
    std::filesystem::path temporary = temporary_path_for(path);
    int opened = open_private(temporary);
    if (opened < 0) {
        // Whatever holds the usual name stays as it is; a name nobody uses takes its place. A failure
        // of the folder itself (missing, read-only, full) fails here the same way.
        temporary = fresh_sibling_name(temporary);
        opened = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (opened < 0) return os_failure(errno);
    }
    FileDescriptor fd(opened);
    int code = fill(fd.get(), bytes);
    if (code == 0 && ::fsync(fd.get()) != 0) code = errno;
    struct stat info {};
    if (code == 0 && ::fstat(fd.get(), &info) != 0) code = errno;
    const int close_code = fd.close_checked();
    if (code == 0) code = close_code;
    if (code != 0) {
        ::unlink(temporary.c_str());
        return os_failure(code);
    }
    return StagedFile(path, std::move(temporary), identity_of(info));
}

CoreResult<void> StagedFile::replace() {
    const std::filesystem::path temporary = std::exchange(temporary_, {});
    if (::rename(temporary.c_str(), path_.c_str()) != 0) {
        const int code = errno;
        ::unlink(temporary.c_str());
        return os_failure(code);
    }
    // After the rename the new content is in place; a failed folder flush still means it may not
    // survive a power cut, so the caller hears of it.
    if (const int sync_code = sync_folder(path_.parent_path()); sync_code != 0) return os_failure(sync_code);
    return {};
}

CoreResult<void> write_file_atomically(const std::filesystem::path& path, std::string_view bytes) {
    auto staged = StagedFile::write(path, bytes);
    if (!staged) return make_unexpected(std::move(staged).error());
    return staged->replace();
}

CoreResult<void> write_private_file(const std::filesystem::path& path, std::string_view bytes) {
    FileDescriptor fd(open_private(path));
    if (fd.get() < 0) return os_failure(errno);
    int code = fill(fd.get(), bytes);
    const int close_code = fd.close_checked();
    if (code == 0) code = close_code;
    if (code != 0) {
        ::unlink(path.c_str());
        return os_failure(code);
    }
    return {};
}

CoreResult<void> create_private_directories(const std::filesystem::path& folder) {
    std::filesystem::path prefix;
    for (const auto& part : folder) {
        prefix /= part;
        if (::mkdir(prefix.c_str(), 0700) == 0) continue;
        const int code = errno;
        if (code != EEXIST) return os_failure(code);
        struct stat info {};
        if (::stat(prefix.c_str(), &info) != 0) return os_failure(errno);
        if (!S_ISDIR(info.st_mode)) return os_failure(ENOTDIR);
    }
    return {};
}

}  // namespace tarvek::core
