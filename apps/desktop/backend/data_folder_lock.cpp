#include "apps/desktop/backend/data_folder_lock.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <thread>
#include <utility>

#include "apps/desktop/backend/log.h"
#include "core/atomic_file.h"
#include "core/core_error.h"
#include "core/file_descriptor.h"

namespace tarvek::backend {

namespace {

// Takes of a name that another program keeps swapping under us: a handful means it will not settle.
constexpr int max_retakes = 16;
// The watch's thread: a poll, a read into a 4 KiB buffer and a few file calls.
constexpr std::size_t keeper_stack_bytes = 64 * 1024;

core::Unexpected<FolderLockError> not_locked(const std::filesystem::path& folder, int code) {
    return core::make_unexpected(FolderLockError{
        .held = false,
        .text = "Não foi possível travar o diretório de dados do aplicativo (" + folder.string() +
                "): " + core::io_error_cause({.os_code = code, .description = {}})});
}

core::Unexpected<FolderLockError> held_elsewhere(const std::filesystem::path& folder) {
    return core::make_unexpected(FolderLockError{
        .held = true,
        .text = "O Tarvek Passwords já está aberto com este cofre em outra sessão ou em outro programa. "
                "Feche-o lá antes de abri-lo aqui. Pasta de dados: " + folder.string()});
}

// Whether the name still leads to the open file: a lock of a file no longer at its name guards nothing.
bool names_the_file(const std::filesystem::path& path, int fd) {
    struct stat named {}, held {};
    return ::lstat(path.c_str(), &named) == 0 && ::fstat(fd, &held) == 0 && named.st_dev == held.st_dev &&
           named.st_ino == held.st_ino;
}

int open_lock_file(const std::filesystem::path& path) {
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    // A read-only folder: nothing can be written there, but a lock file already made still says who reads it.
    if (fd < 0 && (errno == EROFS || errno == EACCES)) fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    return fd;
}

// flock, not fcntl: a lock of the open file itself, which no other descriptor's close in this process
// can drop. Returns 0, EWOULDBLOCK or another errno.
int try_lock(int fd) {
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EINTR) return errno;
    }
    return 0;
}

// A new lock file, locked before its name appears (so no start can find it unlocked), put at path unless
// something stands there. Returns the descriptor, or -1 with errno (EEXIST: the name was taken meanwhile).
int make_locked_file(const std::filesystem::path& path) {
    const auto fresh = core::fresh_sibling_name(core::temporary_path_for(path));
    const int fd = ::open(fresh.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    int code = try_lock(fd);
    if (code == 0) code = core::rename_if_free(fresh, path);
    if (code == 0) return fd;
    ::unlink(fresh.c_str());
    ::close(fd);
    errno = code;
    return -1;
}

}  // namespace

// Holds the locked file and watches the folder: when the lock file's name no longer leads to it (deleted,
// renamed away, replaced), a new one is made at once, locked before it appears.
struct DataFolderLock::Keeper {
    Keeper(std::filesystem::path lock_path, core::FileDescriptor locked)
        : path(std::move(lock_path)), held(std::in_place, std::move(locked)),
          watch(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)), stop(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
        const auto events = IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CREATE | IN_ATTRIB;
        if (watch.get() < 0 || stop.get() < 0 || ::inotify_add_watch(watch.get(), path.parent_path().c_str(), events) < 0) {
            log_error("o arquivo de trava não será vigiado: " + core::io_error_cause({.os_code = errno, .description = {}}));
            return;
        }
        // A small stack of its own: the watch needs little, and a program under a memory limit must not pay
        // a thread's default 8 MiB for it.
        pthread_attr_t attributes;
        pthread_attr_init(&attributes);
        pthread_attr_setstacksize(&attributes, keeper_stack_bytes);
        started = pthread_create(&thread, &attributes, [](void* self) -> void* {
            static_cast<Keeper*>(self)->keep();
            return nullptr;
        }, this) == 0;
        pthread_attr_destroy(&attributes);
        if (!started) log_error("o arquivo de trava não será vigiado: sem linha de execução para isso");
    }
    ~Keeper() {
        if (!started) return;
        const std::uint64_t one = 1;
        if (::write(stop.get(), &one, sizeof one) != sizeof one) log_error("o vigia da trava não pôde ser parado");
        pthread_join(thread, nullptr);
    }

    void keep() {
        alignas(inotify_event) char events[4096];
        for (;;) {
            pollfd ready[2] = {{.fd = watch.get(), .events = POLLIN, .revents = 0},
                               {.fd = stop.get(), .events = POLLIN, .revents = 0}};
            if (::poll(ready, 2, -1) < 0 && errno != EINTR) return;
            if (ready[1].revents != 0) return;
            // Each read drains what came; the name is then checked once, whatever the events were.
            while (::read(watch.get(), events, sizeof events) > 0) {
            }
            if (!names_the_file(path, held->get())) take_name_back();
        }
    }

    void take_name_back() {
        // The old file stays locked until the new one is, so no moment finds the folder free.
        if (const int fd = make_locked_file(path); fd >= 0) {
            held.emplace(fd);
            return;
        }
        // Another file was put at the name: it becomes the lock, unless someone else locked it first.
        if (errno == EEXIST) {
            core::FileDescriptor other(open_lock_file(path));
            if (other.get() >= 0 && try_lock(other.get()) == 0 && names_the_file(path, other.get())) {
                held.emplace(std::move(other));
                return;
            }
        }
        log_error("o arquivo de trava " + path.string() + " foi trocado e não pôde ser refeito: " +
                  core::io_error_cause({.os_code = errno, .description = {}}));
    }

    const std::filesystem::path path;
    std::optional<core::FileDescriptor> held;
    core::FileDescriptor watch;
    core::FileDescriptor stop;
    pthread_t thread{};
    bool started = false;
};

DataFolderLock::DataFolderLock(std::unique_ptr<Keeper> keeper) : keeper_(std::move(keeper)) {}
DataFolderLock::DataFolderLock(DataFolderLock&& other) noexcept = default;
DataFolderLock::~DataFolderLock() = default;

core::Result<DataFolderLock, FolderLockError> lock_data_folder(const std::filesystem::path& folder,
                                                               std::chrono::milliseconds patience) {
    const auto path = folder / folder_lock_file_name;
    const auto give_up_at = std::chrono::steady_clock::now() + patience;
    for (int take = 0; take < max_retakes; ++take) {
        core::FileDescriptor fd(open_lock_file(path));
        if (fd.get() < 0) return not_locked(folder, errno);
        int code = try_lock(fd.get());
        while (code == EWOULDBLOCK && std::chrono::steady_clock::now() < give_up_at) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            code = try_lock(fd.get());
        }
        if (code == EWOULDBLOCK) return held_elsewhere(folder);
        if (code != 0) return not_locked(folder, code);
        // The name may have moved on to another file between the open and the lock (a holder that made
        // it again): that lock would guard nothing, so the name is taken again.
        if (names_the_file(path, fd.get())) return DataFolderLock(std::make_unique<DataFolderLock::Keeper>(path, std::move(fd)));
    }
    return not_locked(folder, EAGAIN);
}

core::Result<std::optional<DataFolderLock>, std::string> hold_data_folder(const std::filesystem::path& folder) {
    auto lock = lock_data_folder(folder);
    if (!lock) {
        log_error(lock.error().text);
        if (lock.error().held) return core::make_unexpected(std::move(lock).error().text);
        return std::optional<DataFolderLock>();
    }
    // Only the holder may: another copy's save could be staging right now.
    core::remove_staged_leftovers(folder);
    return std::optional<DataFolderLock>(std::move(*lock));
}

}  // namespace tarvek::backend
