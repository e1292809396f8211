/*
 * Puts new file content in place by writing it to a fresh sibling file, flushing that, and
 * renaming it over or beside the target. StagedFile::write makes the sibling; replace, put_if_free
 * and swap_in then move it, and staged_ records whether this object still has a file to remove,
 * which the destructor does. The order is write, fsync, close, rename, folder flush: the data must
 * reach the device before the target's name points to it. The inner helpers report errno values,
 * which os_failure turns into the error of a result.
 */
#include "core/atomic_file.h"

#include <fcntl.h>
#include <stdio.h>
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

// Six bytes give twelve hexadecimal digits; is_staged_name counts on the same constant, so after a
// change it no longer recognises leftovers with the old length.
constexpr std::size_t suffix_bytes = 6;
// A fresh name is taken unless 2^48 names collide; a few tries cover a name someone planted on purpose.
constexpr int fresh_name_tries = 8;

Unexpected<CoreError> os_failure(int code) { return make_unexpected(io_error_from_errno(code)); }

// Returns 0 or the errno. write() may take fewer bytes than offered, so the rest is offered again:
// of 100 bytes, 60 may go first and 40 next.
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

// A new file of ours at a fresh name beside base: O_EXCL, so whatever another writer left or planted
// (a file, a link, a FIFO) is never opened, let alone written. Returns the descriptor, or -1 with errno.
int create_fresh(const std::filesystem::path& base, std::filesystem::path& name) {
    for (int attempt = 0; attempt < fresh_name_tries; ++attempt) {
        name = fresh_sibling_name(base);
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

int rename_with(const std::filesystem::path& from, const std::filesystem::path& to, unsigned flags) {
    return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), flags) == 0 ? 0 : errno;
}

}  // namespace

std::filesystem::path temporary_path_for(const std::filesystem::path& path) {
    std::filesystem::path temporary = path;
    temporary.replace_extension("tmp");
    // A file that already ends in ".tmp" must not be its own temporary base.
    if (temporary == path) temporary += ".tmp";
    return temporary;
}

std::filesystem::path fresh_sibling_name(const std::filesystem::path& path) {
    std::array<std::uint8_t, suffix_bytes> bytes{};
    random_bytes(bytes);
    std::string suffix = ".";
    append_hex(suffix, bytes);
    std::filesystem::path name = path;
    name += suffix;
    return name;
}

bool is_staged_name(const std::filesystem::path& name) {
    const std::string text = name.filename().string();
    constexpr std::string_view mark = ".tmp.";
    constexpr std::size_t digits = 2 * suffix_bytes;
    // The shortest match has 18 characters, one before the 17 of mark and digits; this check also
    // keeps the subtractions below from wrapping. In "vault.tmp.0123456789ab", 22 long, the mark
    // is looked for at 22 - 12 - 5 = 5.
    if (text.size() <= mark.size() + digits) return false;
    if (std::string_view(text).substr(text.size() - digits - mark.size(), mark.size()) != mark) return false;
    for (std::size_t i = text.size() - digits; i < text.size(); ++i) {
        const char c = text[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

StagedFile::StagedFile(std::filesystem::path path, std::filesystem::path staged, FileIdentity identity)
    : path_(std::move(path)), staged_(std::move(staged)), identity_(identity) {}

// staged_ is emptied in the source, since a moved-from path has no guaranteed value and the
// source's destructor could otherwise unlink a file it no longer owns.
StagedFile::StagedFile(StagedFile&& other) noexcept
    : path_(std::move(other.path_)), staged_(std::exchange(other.staged_, {})), identity_(other.identity_) {}

StagedFile::~StagedFile() {
    if (!staged_.empty()) ::unlink(staged_.c_str());
}

CoreResult<StagedFile> StagedFile::write(const std::filesystem::path& path, std::string_view bytes) {
    std::filesystem::path staged;
    FileDescriptor fd(create_fresh(temporary_path_for(path), staged));
    if (fd.get() < 0) return os_failure(errno);
    int code = write_all(fd.get(), bytes);
    // Each step runs only while code is 0, so the first failure is the one reported; the
    // descriptor is closed either way.
    if (code == 0 && ::fsync(fd.get()) != 0) code = errno;
    struct stat info {};
    if (code == 0 && ::fstat(fd.get(), &info) != 0) code = errno;
    const int close_code = fd.close_checked();
    if (code == 0) code = close_code;
    if (code != 0) {
        ::unlink(staged.c_str());
        return os_failure(code);
    }
    return StagedFile(path, std::move(staged), identity_of(info));
}

CoreResult<void> StagedFile::replace() {
    if (const int code = rename_with(staged_, path_, 0); code != 0) {
        ::unlink(std::exchange(staged_, {}).c_str());
        return os_failure(code);
    }
    staged_.clear();
    // After the rename the new content is in place; a failed folder flush still means it may not
    // survive a power cut, so the caller hears of it.
    return flush_folder(path_.parent_path());
}

CoreResult<void> StagedFile::put_if_free(const std::filesystem::path& name) {
    // staged_ stays set on failure, so the caller may try another name with the same file.
    if (const int code = rename_if_free(staged_, name); code != 0) return os_failure(code);
    staged_.clear();
    path_ = name;
    return flush_folder(path_.parent_path());
}

CoreResult<std::filesystem::path> StagedFile::swap_in() {
    if (const int code = rename_with(staged_, path_, RENAME_EXCHANGE); code != 0) return os_failure(code);
    // The staged name now holds the old file; emptying staged_ keeps the destructor from deleting
    // it.
    return std::exchange(staged_, {});
}

CoreResult<void> StagedFile::swap_back(const std::filesystem::path& old) {
    if (const int code = rename_with(old, path_, RENAME_EXCHANGE); code != 0) return os_failure(code);
    // The new content is back at that name, so the destructor is to remove it again.
    staged_ = old;
    return {};
}

int rename_if_free(const std::filesystem::path& from, const std::filesystem::path& to) {
    const int code = rename_with(from, to, RENAME_NOREPLACE);
    if (code != EINVAL) return code;
    // A file system without RENAME_NOREPLACE: link() never replaces either.
    if (::link(from.c_str(), to.c_str()) != 0) return errno;
    ::unlink(from.c_str());
    return 0;
}

std::size_t remove_staged_leftovers(const std::filesystem::path& folder) {
    std::size_t removed = 0;
    std::error_code error;
    // A folder that cannot be opened sets error and the loop is not entered, giving 0; an error
    // while advancing ends it with the count so far.
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
        if (!is_staged_name(entry->path())) continue;
        struct stat info {};
        // lstat does not follow links, so a symbolic link with a staged name fails the S_ISREG
        // test and stays.
        if (::lstat(entry->path().c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) continue;
        if (::unlink(entry->path().c_str()) == 0) ++removed;
    }
    return removed;
}

CoreResult<void> flush_folder(const std::filesystem::path& folder) {
    FileDescriptor fd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0) return os_failure(errno);
    if (::fsync(fd.get()) != 0) return os_failure(errno);
    if (const int code = fd.close_checked(); code != 0) return os_failure(code);
    return {};
}

CoreResult<void> write_file_atomically(const std::filesystem::path& path, std::string_view bytes) {
    auto staged = StagedFile::write(path, bytes);
    if (!staged) return make_unexpected(std::move(staged).error());
    return staged->replace();
}

CoreResult<void> create_private_directories(const std::filesystem::path& folder) {
    std::filesystem::path prefix;
    // For "/a/b" the prefixes are "/", "/a" and "/a/b". The mode of a folder that already exists
    // is left alone, and stat follows links, so a link to a folder passes.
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
