#pragma once
// Random bytes from the operating system's generator (getrandom). Logic that draws takes a
// RandomSource& so tests can feed fixed bytes; production passes system_random().

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tarvek::core {

class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual void fill(std::span<std::uint8_t> out) = 0;
};

// The OS generator. A failure of getrandom aborts the program: there is no weaker fallback.
RandomSource& system_random();

// Hands out the bytes of `source` in order, drawn a batch at a time: one system call per batch instead
// of one per small draw (an identifier for each of many imported items). Nothing is generated here;
// the bytes not handed out are wiped. The batch lives inside the object (at most 16 KiB), not on the heap:
// past 16 KiB the system call costs no less per byte.
class BatchedRandom final : public RandomSource {
public:
    static constexpr std::size_t max_batch = 16384;

    explicit BatchedRandom(RandomSource& source, std::size_t batch_size = max_batch)
        : source_(source), batch_(storage_.data(), std::min(batch_size, max_batch)), next_(batch_.size()) {}
    BatchedRandom(const BatchedRandom&) = delete;
    BatchedRandom& operator=(const BatchedRandom&) = delete;
    ~BatchedRandom() override;

    void fill(std::span<std::uint8_t> out) override;

private:
    RandomSource& source_;
    std::array<std::uint8_t, max_batch> storage_;
    std::span<std::uint8_t> batch_;
    std::size_t next_;  // the first byte not yet handed out
};

// Fills out from the OS generator (same failure rule).
void random_bytes(std::span<std::uint8_t> out);

}  // namespace tarvek::core
