#pragma once
// The temporary folder of the C++ suites, under the name the command host's tests use.

#include "core/testing/scratch_folder.h"

namespace tarvek::backend {

using TestDir = core::testing::ScratchFolder;

}  // namespace tarvek::backend
