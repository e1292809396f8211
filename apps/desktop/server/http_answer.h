#pragma once
// The local server's answers as whole byte strings: the JSON answer, the phone page answer, the
// preflight answer and the 404 answer, plus the two JSON forms of their bodies.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tarvek::app {

// What a route hands back: the bytes to write, or nothing when the connection is closed unanswered
// (a lock left unusable by an earlier failure).
using RouteAnswer = std::optional<std::string>;

// Status line "HTTP/1.1 {status} OK" (the reason is always OK), JSON type, permissive cross-origin
// headers, Content-Length in bytes, Connection: close.
std::string json_answer(std::uint16_t status, std::string_view body);
// Status 200, HTML type, no Allow-Methods or Allow-Headers lines.
std::string html_answer(std::string_view page);
// The fixed 206-byte answer to OPTIONS on any path.
std::string_view preflight_answer();
// 404 with {"error": "Endpoint não encontrado"}.
std::string not_found_answer();

// A built body: compact, keys in ascending byte order, UTF-8 written as itself.
std::string compact_json(const nlohmann::json& value);
// A fixed failure body written literally: {"success": false, "message": "<message>"}. The message is
// one of the routes' fixed texts, which hold no character that needs escaping.
std::string fixed_failure(std::string_view message);

}  // namespace tarvek::app
