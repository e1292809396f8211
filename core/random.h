#pragma once
// Random bytes from the operating system's generator (getrandom). Logic that draws takes a
// RandomSource& so tests can feed fixed bytes; production passes system_random().

#include <cstddef>
#include <cstdint>
#include <span>

namespace tarvek::core {

class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual void fill(std::span<std::uint8_t> out) = 0;
};

// The OS generator. A failure of getrandom aborts the program: there is no weaker fallback.
RandomSource& system_random();

// Fills out from the OS generator (same failure rule).
void random_bytes(std::span<std::uint8_t> out);

}  // namespace tarvek::core
