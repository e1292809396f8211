#pragma once
// Uniform random indices by widening multiplication with rejection.

#include <cstdint>

#include "core/random.h"

namespace tarvek::core {

// An index uniform in [0, n), n >= 1. Draws 4 little-endian bytes (8 when n needs 64 bits),
// multiplies by n and keeps the high half; a draw whose low half lies above the conservative
// zone (n shifted up to the top bit, minus 1) is rejected and drawn again.
std::uint64_t uniform_index(RandomSource& source, std::uint64_t n);

}  // namespace tarvek::core
