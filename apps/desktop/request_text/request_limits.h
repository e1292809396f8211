#pragma once
// The one size limit of a command request, for the window's bridge and the command host alike.

#include <cstddef>
#include <string>

namespace tarvek::request_text {

// A request larger than this is refused before it is parsed.
inline constexpr std::size_t max_request_bytes = std::size_t{64} << 20;

// The error for a request over the limit.
inline std::string request_too_large_text() { return "Pedido recusado: maior que o limite de 64 MiB."; }

}  // namespace tarvek::request_text
