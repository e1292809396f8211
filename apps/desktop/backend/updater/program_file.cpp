/*
 * Replaces an installed program on disk with a verified source file. The new content goes to a
 * temporary sibling, is hashed while it is copied, flushed, and then renamed over the program, so
 * the old program stays whole until the last step. check_program_replaceable can tell beforehand
 * whether the folder allows this; replace_program does not call it.
 */
#include "apps/desktop/backend/updater/program_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <vector>

#include "apps/desktop/backend/updater/owned_fd.h"
#include "apps/desktop/backend/updater/private_folder.h"

namespace tarvek::backend {

namespace {

constexpr std::size_t copy_piece_size = 64 * 1024;

// write may take only part of the bytes, so the loop drops what was written and goes on with the
// rest; EINTR just repeats the call.
AppResult<void> write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) return core::make_unexpected(system_error_text(errno));
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

// The digest covers the very bytes handed to the target, so a source altered after an earlier
// check cannot slip in between hashing and copying.
AppResult<Sha256Digest> copy_hashed(int from, int to) {
    std::vector<char> buffer(copy_piece_size);
    Sha256Stream digest;
    while (true) {
        const ssize_t got = ::read(from, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return core::make_unexpected(system_error_text(errno));
        if (got == 0) return digest.finish();
        const std::string_view piece(buffer.data(), static_cast<std::size_t>(got));
        digest.update(piece);
        if (auto written = write_all(to, piece); !written) return core::make_unexpected(std::move(written).error());
    }
}

// Flushing a file does not flush its name; the rename becomes durable when the folder is synced.
AppResult<void> sync_folder(const std::filesystem::path& folder) {
    OwnedFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd || ::fsync(fd.get()) != 0) return core::make_unexpected(system_error_text(errno));
    return {};
}

AppResult<void> fill_sibling(int fd, const std::filesystem::path& source, const Sha256Digest& expected) {
    // mkostemp creates the file 0600; as a program it must be readable and executable by everyone.
    // fchmod is not subject to the umask.
    if (::fchmod(fd, 0755) != 0) return core::make_unexpected(system_error_text(errno));
    OwnedFd from(::open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!from) return core::make_unexpected(system_error_text(errno));
    auto copied = copy_hashed(from.get(), fd);
    if (!copied) return core::make_unexpected(std::move(copied).error());
    if (*copied != expected) return core::make_unexpected(std::string("o instalador mudou depois de verificado"));
    // Flushed before the rename, or a power cut could leave the program's name on incomplete
    // content.
    if (::fsync(fd) != 0) return core::make_unexpected(system_error_text(errno));
    return {};
}

}  // namespace

// Call it before replacing the program: afterwards Linux reports the old file's path with "
// (deleted)" appended.
AppResult<std::filesystem::path> running_program_path() {
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return core::make_unexpected(error.message());
    return path;
}

AppResult<void> check_program_replaceable(const std::filesystem::path& program) {
    struct stat info {};
    if (::stat(program.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return core::make_unexpected("O programa em " + program.string() + " não é um arquivo que possa ser atualizado.");
    const auto folder = program.parent_path();
    // A rename needs write and search permission on the folder, not on the program file.
    // AT_EACCESS asks for the effective user, the one the rename will run as.
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
        return core::make_unexpected("A pasta do programa (" + folder.string() +
                                     ") não permite gravação, então esta cópia não pode se atualizar sozinha. Instale a "
                                     "nova versão pelo mesmo meio usado na instalação (gerenciador de pacotes, "
                                     "make install ou site de downloads).");
    return {};
}

AppResult<void> replace_program(const std::filesystem::path& program, const std::filesystem::path& source,
                                const Sha256Digest& expected) {
    // Appended, not "." + name: GCC 12 at -O3 misreads that as an overlapping copy.
    std::string name = ".";
    // For /opt/app/tool the sibling is /opt/app/.tool.update- plus six random characters; the same
    // folder keeps the rename within one file system, where it is atomic.
    name += program.filename().string();
    name += ".update-XXXXXX";
    std::string sibling = (program.parent_path() / name).string();
    OwnedFd fd(::mkostemp(sibling.data(), O_CLOEXEC));
    if (!fd) return core::make_unexpected(system_error_text(errno));

    auto filled = fill_sibling(fd.get(), source, expected);
    // Closed before the rename because Linux refuses to execute a file that is still open for
    // writing.
    fd.reset();
    // Any failure up to here, the rename included, leaves the old program untouched and removes
    // the sibling.
    if (filled && ::rename(sibling.c_str(), program.c_str()) != 0) filled = core::make_unexpected(system_error_text(errno));
    if (!filled) {
        ::unlink(sibling.c_str());
        return filled;
    }
    // The new program is in place; a folder that cannot be flushed only risks the rename on a power cut.
    (void)sync_folder(program.parent_path());
    return {};
}

}  // namespace tarvek::backend
