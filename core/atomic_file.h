#pragma once
// Writing files that hold secrets: created with mode 0600, never through a planted symbolic link, and
// replaced in one step so a crash or a full disk leaves either the old or the new content.

#include <filesystem>
#include <string_view>

#include "core/core_error.h"

namespace tarvek::core {

// The sibling that receives new content first: the path with its extension replaced by "tmp" (added
// when there is none), so "vault.zvault" gives "vault.tmp"; "notes.tmp" gives "notes.tmp.tmp".
std::filesystem::path temporary_path_for(const std::filesystem::path& path);

// Writes bytes to the temporary sibling (created or truncated, mode 0600; a link, FIFO or other non-plain
// file found at that name is replaced, never written through), flushes it to the device, renames it over
// path and flushes the folder so the rename survives a power cut. Returns Io with the system's error. A
// failure up to the rename leaves the old file untouched and removes the temporary sibling; a failed
// flush of the folder is reported too, though the new content is then already in place (it may just
// not survive a power cut).
CoreResult<void> write_file_atomically(const std::filesystem::path& path, std::string_view bytes);

// Creates or truncates path with mode 0600 (replacing, never writing through, a link or FIFO there) and
// writes bytes, without
// the rename or the flushes; a failed write removes the partial file. Returns Io on failure.
CoreResult<void> write_private_file(const std::filesystem::path& path, std::string_view bytes);

// Creates folder and every missing ancestor with mode 0700; existing folders are fine. Returns Io with the
// system's error (ENOTDIR when a component is a file).
CoreResult<void> create_private_directories(const std::filesystem::path& folder);

}  // namespace tarvek::core
