#pragma once
// What every window test needs: a fresh temporary folder, the program's path, X tools.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/testing/scratch_folder.h"

namespace tarvek::app::testing {

inline const std::filesystem::path program_path = TARVEK_PROGRAM;
inline constexpr const char* window_title = "Tarvek Passwords - Cofre Soberano";

using TemporaryFolder = core::testing::ScratchFolder;

// The id of the program's visible window, waiting until it is mapped; empty when the search fails.
std::string wait_for_window();

// Counts the program's windows now.
int count_windows();

// Waits (up to about 10 s) until no program holds the application's id on this test's D-Bus session: a
// start while a closing copy still holds it hands over to that copy and opens no window of its own.
// Returns false when the id is still held.
bool wait_until_no_copy_runs();

// The file's permission bits.
unsigned mode_of(const std::filesystem::path& path);

}  // namespace tarvek::app::testing
