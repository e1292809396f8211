#pragma once
// A SHA-256 digest computed piece by piece, for files too large to hold in memory.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace tarvek::backend {

using Sha256Digest = std::array<std::uint8_t, 32>;

class Sha256Stream {
public:
    Sha256Stream();
    Sha256Stream(Sha256Stream&&) noexcept;
    Sha256Stream& operator=(Sha256Stream&&) noexcept;
    ~Sha256Stream();

    void update(std::string_view piece);
    // The digest of every piece so far; the stream is spent afterwards.
    Sha256Digest finish();

private:
    struct Context;
    std::unique_ptr<Context> context_;
};

// Lower-case hexadecimal, as `openssl dgst -sha256` prints it.
std::string sha256_hex(const Sha256Digest& digest);

}  // namespace tarvek::backend
