/*
 * Fills spans with random bytes from getrandom, directly or through a batch that serves small
 * draws. BatchedRandom refills only once its batch is used up.
 */
#include "core/random.h"

#include <sys/random.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "core/secret_buffer.h"

namespace tarvek::core {

void random_bytes(std::span<std::uint8_t> out) {
    std::size_t done = 0;
    while (done < out.size()) {
        // getrandom may return fewer bytes than asked, so the loop continues from done.
        const ssize_t got = getrandom(out.data() + done, out.size() - done, 0);
        if (got < 0) {
            // A signal arrived before any byte was delivered; the same request is repeated.
            if (errno == EINTR) continue;
            std::fputs("getrandom failed; refusing to continue without secure randomness\n", stderr);
            std::abort();
        }
        done += static_cast<std::size_t>(got);
    }
}

namespace {

class SystemRandom final : public RandomSource {
public:
    void fill(std::span<std::uint8_t> out) override { random_bytes(out); }
};

}  // namespace

BatchedRandom::~BatchedRandom() { wipe_secret(batch_.data(), batch_.size()); }

void BatchedRandom::fill(std::span<std::uint8_t> out) {
    while (!out.empty()) {
        if (next_ == batch_.size()) {
            source_.fill(batch_);
            next_ = 0;
        }
        // With a batch of 5 and 3 already used, a request for 3 takes the last 2, refills, then
        // takes 1.
        const std::size_t count = std::min(out.size(), batch_.size() - next_);
        std::copy_n(batch_.begin() + static_cast<std::ptrdiff_t>(next_), count, out.begin());
        // Wiped as soon as it is copied, so handed-out bytes do not linger in the batch.
        wipe_secret(batch_.data() + next_, count);
        next_ += count;
        out = out.subspan(count);
    }
}

RandomSource& system_random() {
    static SystemRandom source;
    return source;
}

}  // namespace tarvek::core
