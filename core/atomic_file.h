#pragma once
// Writing files that hold secrets: created with mode 0600, never through a planted symbolic link, and
// replaced in one step so a crash or a full disk leaves either the old or the new content.

#include <filesystem>
#include <string_view>

#include "core/core_error.h"
#include "core/file_identity.h"

namespace tarvek::core {

// The sibling that receives new content first: the path with its extension replaced by "tmp" (added
// when there is none), so "vault.zvault" gives "vault.tmp"; "notes.tmp" gives "notes.tmp.tmp".
std::filesystem::path temporary_path_for(const std::filesystem::path& path);

// A name beside path for a file made with O_EXCL: path followed by "." and 12 random hexadecimal digits.
std::filesystem::path fresh_sibling_name(const std::filesystem::path& path);

// New content for a file, written and flushed to the device under a temporary name beside it, not yet in
// its place. The temporary is removed when this goes unless replace() moved it into place.
class StagedFile {
public:
    // The temporary is the sibling temporary_path_for names (created or truncated, mode 0600; a link, FIFO
    // or other non-plain file found at that name is replaced, never written through). When that name
    // cannot be taken (a folder stands there), a fresh name of its own (fresh_sibling_name, O_EXCL) takes
    // its place, so nothing left at the name blocks a save. Fails with Io and the system's error, leaving
    // no temporary behind.
    static CoreResult<StagedFile> write(const std::filesystem::path& path, std::string_view bytes);

    StagedFile(StagedFile&& other) noexcept;
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;
    StagedFile& operator=(StagedFile&&) = delete;
    ~StagedFile();

    // The new file's identity, which the rename keeps.
    const FileIdentity& identity() const { return identity_; }

    // Renames the new file over path and flushes the folder so the rename survives a power cut. Fails with
    // Io: a failed rename leaves the old file untouched and removes the temporary; a failed flush of the
    // folder is reported too, though the new content is then already in place (it may just not survive a
    // power cut).
    CoreResult<void> replace();

private:
    StagedFile(std::filesystem::path path, std::filesystem::path temporary, FileIdentity identity);

    std::filesystem::path path_;
    std::filesystem::path temporary_;  // empty once renamed or removed
    FileIdentity identity_;
};

// StagedFile::write, then replace(), with their errors.
CoreResult<void> write_file_atomically(const std::filesystem::path& path, std::string_view bytes);

// Creates or truncates path with mode 0600 (replacing, never writing through, a link or FIFO there) and
// writes bytes, without
// the rename or the flushes; a failed write removes the partial file. Returns Io on failure.
CoreResult<void> write_private_file(const std::filesystem::path& path, std::string_view bytes);

// Creates folder and every missing ancestor with mode 0700; existing folders are fine. Returns Io with the
// system's error (ENOTDIR when a component is a file).
CoreResult<void> create_private_directories(const std::filesystem::path& folder);

}  // namespace tarvek::core
