#pragma once
// Writing files that hold secrets: created with mode 0600 under a fresh name of the writer's own (so no
// file another writer made is ever opened for writing), and put in place in one step so a crash or a full
// disk leaves either the old or the new content.

#include <filesystem>
#include <string_view>

#include "core/core_error.h"
#include "core/file_identity.h"

namespace tarvek::core {

// The base of a staged name: the path with its extension replaced by "tmp" (added when there is none), so
// "vault.zvault" gives "vault.tmp"; "notes.tmp" gives "notes.tmp.tmp". Nothing is ever written at this
// name itself: a staged file takes it with fresh_sibling_name's suffix.
std::filesystem::path temporary_path_for(const std::filesystem::path& path);

// A name beside path for a file made with O_EXCL: path followed by "." and 12 random hexadecimal digits.
std::filesystem::path fresh_sibling_name(const std::filesystem::path& path);

// True for a name that StagedFile::write makes: "{something}.tmp." and 12 lower-case hexadecimal digits.
bool is_staged_name(const std::filesystem::path& name);

// New content for a file, written and flushed to the device under a fresh name beside it
// (fresh_sibling_name of temporary_path_for, created with O_EXCL), not yet in its place. The staged name is
// removed when this goes unless the file was put in place.
class StagedFile {
public:
    // Fails with Io and the system's error, leaving no staged file behind.
    static CoreResult<StagedFile> write(const std::filesystem::path& path, std::string_view bytes);

    StagedFile(StagedFile&& other) noexcept;
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;
    StagedFile& operator=(StagedFile&&) = delete;
    ~StagedFile();

    // The new file's identity, which renames keep.
    const FileIdentity& identity() const { return identity_; }
    // Once true, the new file stands at its path (a later flush of the folder may still have failed).
    bool in_place() const { return staged_.empty(); }

    // Renames the new file over path and flushes the folder so the rename survives a power cut. Fails with
    // Io: a failed rename leaves the old file untouched and removes the staged file; a failed flush of the
    // folder is reported too, though the new content is then already in place (in_place()).
    CoreResult<void> replace();
    // Renames the new file to `name` (on its file system) only when nothing stands there, then flushes that
    // folder. Fails with Io, the staged file kept when the rename failed (EEXIST: the name is taken).
    CoreResult<void> put_if_free(const std::filesystem::path& name);
    // Swaps the new file with the file at path in one step, without the folder's flush (flush_folder): the
    // new file is in place and the old one stands at the returned name, now the caller's. Fails with Io,
    // the staged file kept: ENOENT when nothing is at path, EINVAL where the file system cannot swap.
    CoreResult<std::filesystem::path> swap_in();
    // Undoes swap_in: the old file, at `old`, goes back to path and the new one to `old`, staged again.
    CoreResult<void> swap_back(const std::filesystem::path& old);

private:
    StagedFile(std::filesystem::path path, std::filesystem::path staged, FileIdentity identity);

    std::filesystem::path path_;
    std::filesystem::path staged_;  // empty once in place or removed
    FileIdentity identity_;
};

// Renames from onto to only when nothing stands at to (RENAME_NOREPLACE, or a link and an unlink where
// the file system has no such rename). Returns 0 or the errno: EEXIST when the name is taken.
int rename_if_free(const std::filesystem::path& from, const std::filesystem::path& to);

// Removes the files StagedFile::write made in folder (is_staged_name, plain files of this user) that a
// process killed part-way left behind; only the folder's one writer may call it. Returns how many went.
std::size_t remove_staged_leftovers(const std::filesystem::path& folder);

// Flushes the folder's entries to the device ("" is the current folder). Fails with Io.
CoreResult<void> flush_folder(const std::filesystem::path& folder);

// StagedFile::write, then replace(), with their errors.
CoreResult<void> write_file_atomically(const std::filesystem::path& path, std::string_view bytes);

// Creates folder and every missing ancestor with mode 0700; existing folders are fine. Returns Io with the
// system's error (ENOTDIR when a component is a file).
CoreResult<void> create_private_directories(const std::filesystem::path& folder);

}  // namespace tarvek::core
