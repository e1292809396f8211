#pragma once
// One writer per data folder: every program that opens the folder (the window program,
// tarvek-command-host) holds an exclusive advisory lock on a lock file there for its whole life, taken
// before the vault is read or written. Two copies of the program (two desktop sessions of one user, the
// window and the command host) then never both work on one vault.

#include <chrono>
#include <filesystem>
#include <string>

#include "core/result.h"

namespace tarvek::backend {

inline constexpr const char* folder_lock_file_name = "tarvek.lock";
// How long a start waits for a copy that is still closing (its window gone, its process not yet) before it
// takes the folder for held: starting again right after closing must not say the vault is open elsewhere.
inline constexpr std::chrono::milliseconds folder_lock_patience{5000};

// The lock, held while this lives; the system releases it when the process ends, however it ends.
class DataFolderLock {
public:
    explicit DataFolderLock(int fd) : fd_(fd) {}
    DataFolderLock(DataFolderLock&& other) noexcept;
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;
    DataFolderLock& operator=(DataFolderLock&&) = delete;
    ~DataFolderLock();

private:
    int fd_;
};

struct FolderLockError {
    bool held = false;  // another program has the folder open: this one must not open it too
    std::string text;   // the user-facing line
};

// Takes the lock, waiting up to `patience` for another holder to let it go. The lock file is made with mode
// 0600 (never through a link planted at its name) and opened close-on-exec, so no program this one starts
// keeps it; in a read-only folder an existing lock file is locked all the same. Fails with held when another
// program still holds it, else with the reason the lock could not be taken (a missing folder, a file system
// without locks).
core::Result<DataFolderLock, FolderLockError> lock_data_folder(const std::filesystem::path& folder,
                                                               std::chrono::milliseconds patience = folder_lock_patience);

}  // namespace tarvek::backend
