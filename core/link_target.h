#pragma once
// Where a name that is a symbolic link finally leads, so a save can replace the file the link points
// at and leave the link itself in place.

#include <filesystem>

#include "core/core_error.h"

namespace tarvek::core {

// The path at the end of the chain of symbolic links at `path`: path itself when it is no link, or when it
// cannot be looked up (the later steps then report their own errors); a link's relative target is read from
// the folder that holds that link. Only the last name is followed: folders on the way stay as written. The
// end may not exist (a link whose file is gone). Fails with Io ELOOP past 40 links, or the system's error
// when a link cannot be read.
CoreResult<std::filesystem::path> final_link_target(const std::filesystem::path& path);

}  // namespace tarvek::core
