#pragma once
// The running program's file, and replacing it in one step: a sibling file receives the new program
// and is renamed over the old one, so a crash leaves either the old or the new program, never half of
// one. The running process keeps its old file.

#include <cstdint>
#include <filesystem>
#include <string>

#include "apps/desktop/backend/app_result.h"
#include "apps/desktop/backend/updater/sha256_stream.h"
#include "core/result.h"

namespace tarvek::backend {

// From /proc/self/exe; the error is the system's text.
AppResult<std::filesystem::path> running_program_path();

// Fails with a text for the user unless the program's folder lets this user put a new program there
// (a program installed by a package usually does not).
AppResult<void> check_program_replaceable(const std::filesystem::path& program);

// Copies source to a new sibling of program (mode 0755) in pieces, hashing what it copies, flushes it,
// and renames it over program only when that digest is `expected` (so exactly the verified bytes go
// in); then flushes the folder. On failure the old program is untouched and the sibling is removed;
// the error is the system's text, or says that the source changed.
AppResult<void> replace_program(const std::filesystem::path& program, const std::filesystem::path& source,
                                const Sha256Digest& expected);

}  // namespace tarvek::backend
