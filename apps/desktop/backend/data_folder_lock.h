#pragma once
// One writer per data folder: every program that opens the folder (the window program,
// tarvek-command-host) holds an exclusive advisory lock on a lock file there for its whole life, taken
// before the vault is read or written. Two copies of the program (two desktop sessions of one user, the
// window and the command host) then never both work on one vault.

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "core/result.h"

namespace tarvek::backend {

inline constexpr const char* folder_lock_file_name = "tarvek.lock";
// How long a start waits for a copy that is still closing (its window gone, its process not yet) before it
// takes the folder for held: starting again right after closing must not say the vault is open elsewhere.
inline constexpr std::chrono::milliseconds folder_lock_patience{5000};

struct FolderLockError {
    bool held = false;  // another program has the folder open: this one must not open it too
    std::string text;   // the user-facing line
};

// The lock, held while this lives; the system releases it when the process ends, however it ends. The
// lock is the file its name leads to: while this lives, a lock file deleted or replaced under it is made
// again at once, already locked, so a later start still finds the folder held.
class DataFolderLock {
public:
    DataFolderLock(DataFolderLock&& other) noexcept;
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;
    DataFolderLock& operator=(DataFolderLock&&) = delete;
    ~DataFolderLock();

private:
    struct Keeper;
    explicit DataFolderLock(std::unique_ptr<Keeper> keeper);
    friend core::Result<DataFolderLock, FolderLockError> lock_data_folder(const std::filesystem::path& folder,
                                                                         std::chrono::milliseconds patience);

    std::unique_ptr<Keeper> keeper_;
};

// Takes the lock, waiting up to `patience` for another holder to let it go. The lock file is made with mode
// 0600 (never through a link planted at its name) and opened close-on-exec, so no program this one starts
// keeps it; in a read-only folder an existing lock file is locked all the same. Once locked, the name must
// still lead to the file locked, else it is taken again. Fails with held when another program still holds
// it, else with the reason the lock could not be taken (a missing folder, a file system without locks, a
// folder at the lock file's name).
core::Result<DataFolderLock, FolderLockError> lock_data_folder(const std::filesystem::path& folder,
                                                               std::chrono::milliseconds patience = folder_lock_patience);

// A program's start on its data folder, for the window and the host alike: takes the lock and then removes
// the leftovers of saves killed part-way. Fails with the user-facing text (already logged) when another
// program holds the folder: the caller says so its own way and ends. A lock that cannot be taken for another
// reason is logged and the program goes on without it (nullopt): each save still refuses another writer's
// file and stages under a name of its own.
core::Result<std::optional<DataFolderLock>, std::string> hold_data_folder(const std::filesystem::path& folder);

}  // namespace tarvek::backend
