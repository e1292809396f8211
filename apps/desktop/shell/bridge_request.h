#pragma once
// Who may call the command bridge: a POST to the bridge's address in the app's origin, carrying the token
// that only the bridge's own script world was given when the window was built.

#include <string>
#include <string_view>

namespace tarvek::app {

// The bridge's address within the app's origin; no embedded asset lives there.
inline constexpr std::string_view bridge_path = "/bridge/command";
// The request header that carries the token.
inline constexpr const char* bridge_token_header = "Tarvek-Bridge-Token";
// The answer to a request that is not the bridge world's, or not from the app's page.
inline constexpr const char* bridge_refusal_text = "Pedido recusado: origem não permitida.";

enum class BridgeVerdict { accept, wrong_method, refuse };

// A fresh token for one run of the program: 32 bytes from the system generator, as hex.
std::string new_bridge_token();

// The verdict on a request to the bridge's address: `method` as sent, `token` the header's value (null when
// absent), compared with `expected` in constant time.
BridgeVerdict judge_bridge_request(const char* method, const char* token, std::string_view expected);

}  // namespace tarvek::app
