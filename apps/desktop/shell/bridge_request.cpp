/*
 * Makes the bridge's token and judges requests against it. The method is checked first, then the
 * token's presence and length, and its bytes last.
 */
#include "apps/desktop/shell/bridge_request.h"

#include <openssl/crypto.h>

#include <array>
#include <cstdint>
#include <cstring>

#include "core/random.h"
#include "core/secret_buffer.h"
#include "core/text/hex.h"

namespace tarvek::app {

std::string new_bridge_token() {
    std::array<std::uint8_t, 32> bytes{};
    core::random_bytes(bytes);
    std::string token;
    token.reserve(bytes.size() * 2);
    core::append_hex(token, bytes);
    // The hex text is now the copy in use, so the raw bytes need not linger on the stack.
    core::wipe_secret(bytes.data(), bytes.size());
    return token;
}

BridgeVerdict judge_bridge_request(const char* method, const char* token, std::string_view expected) {
    if (method == nullptr || std::string_view(method) != "POST") return BridgeVerdict::wrong_method;
    // Without the check for an empty expected token, an empty header would match it: both lengths
    // are 0, and comparing zero bytes reports equality.
    if (token == nullptr || expected.empty()) return BridgeVerdict::refuse;
    // The length is no secret (every token has the same); the bytes are compared in constant time.
    if (std::strlen(token) != expected.size()) return BridgeVerdict::refuse;
    return CRYPTO_memcmp(token, expected.data(), expected.size()) == 0 ? BridgeVerdict::accept
                                                                       : BridgeVerdict::refuse;
}

}  // namespace tarvek::app
