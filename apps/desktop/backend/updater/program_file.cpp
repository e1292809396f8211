#include "apps/desktop/backend/updater/program_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "apps/desktop/backend/updater/owned_fd.h"
#include "apps/desktop/backend/updater/private_folder.h"

namespace tarvek::backend {

namespace {

core::Result<void, std::string> write_all(int fd, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) return core::make_unexpected(system_error_text(errno));
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return {};
}

core::Result<void, std::string> sync_folder(const std::filesystem::path& folder) {
    OwnedFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd || ::fsync(fd.get()) != 0) return core::make_unexpected(system_error_text(errno));
    return {};
}

core::Result<void, std::string> fill_sibling(int fd, std::span<const std::uint8_t> bytes) {
    if (::fchmod(fd, 0755) != 0) return core::make_unexpected(system_error_text(errno));
    if (auto written = write_all(fd, bytes); !written) return written;
    if (::fsync(fd) != 0) return core::make_unexpected(system_error_text(errno));
    return {};
}

}  // namespace

core::Result<std::filesystem::path, std::string> running_program_path() {
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return core::make_unexpected(error.message());
    return path;
}

core::Result<void, std::string> check_program_replaceable(const std::filesystem::path& program) {
    struct stat info {};
    if (::stat(program.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return core::make_unexpected("O programa em " + program.string() + " não é um arquivo que possa ser atualizado.");
    const auto folder = program.parent_path();
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
        return core::make_unexpected("A pasta do programa (" + folder.string() +
                                     ") não permite gravação, então esta cópia não pode se atualizar sozinha. Instale a "
                                     "nova versão pelo mesmo meio usado na instalação (gerenciador de pacotes, "
                                     "make install ou site de downloads).");
    return {};
}

core::Result<void, std::string> replace_program(const std::filesystem::path& program, std::span<const std::uint8_t> bytes) {
    std::string sibling = (program.parent_path() / ("." + program.filename().string() + ".update-XXXXXX")).string();
    OwnedFd fd(::mkostemp(sibling.data(), O_CLOEXEC));
    if (!fd) return core::make_unexpected(system_error_text(errno));

    auto filled = fill_sibling(fd.get(), bytes);
    fd.reset();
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
