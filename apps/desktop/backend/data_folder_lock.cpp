#include "apps/desktop/backend/data_folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <thread>
#include <utility>

#include "core/core_error.h"

namespace tarvek::backend {

namespace {

core::Unexpected<FolderLockError> not_locked(const std::filesystem::path& folder, int code) {
    return core::make_unexpected(FolderLockError{
        .held = false,
        .text = "Não foi possível travar o diretório de dados do aplicativo (" + folder.string() +
                "): " + core::io_error_cause({.os_code = code, .description = {}})});
}

}  // namespace

DataFolderLock::DataFolderLock(DataFolderLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

DataFolderLock::~DataFolderLock() {
    if (fd_ >= 0) ::close(fd_);
}

core::Result<DataFolderLock, FolderLockError> lock_data_folder(const std::filesystem::path& folder,
                                                               std::chrono::milliseconds patience) {
    const auto path = folder / folder_lock_file_name;
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    // A read-only folder: nothing can be written there, but a lock file already made still says who reads it.
    if (fd < 0 && (errno == EROFS || errno == EACCES)) fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return not_locked(folder, errno);
    DataFolderLock lock(fd);
    // flock, not fcntl: a lock of the open file itself, which no other descriptor's close in this process
    // can drop.
    const auto give_up_at = std::chrono::steady_clock::now() + patience;
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int code = errno;
        if (code == EINTR) continue;
        if (code != EWOULDBLOCK) return not_locked(folder, code);
        if (std::chrono::steady_clock::now() >= give_up_at)
            return core::make_unexpected(FolderLockError{
                .held = true,
                .text = "O Tarvek Passwords já está aberto com este cofre em outra sessão ou em outro programa. "
                        "Feche-o lá antes de abri-lo aqui. Pasta de dados: " + folder.string()});
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return lock;
}

}  // namespace tarvek::backend
