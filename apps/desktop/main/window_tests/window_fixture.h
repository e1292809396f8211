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

// The file's permission bits.
unsigned mode_of(const std::filesystem::path& path);

}  // namespace tarvek::app::testing
