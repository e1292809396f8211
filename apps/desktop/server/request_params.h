#pragma once
// The two readers of a request's parameters: one form-encoded query parameter, and a parameter that
// may come as a string member of a JSON body or else from the query.

#include <optional>
#include <string>
#include <string_view>

#include "core/secret_buffer.h"

namespace tarvek::app {

// The decoded value of the first "name=value" piece of the query whose name equals `name` byte for
// byte ("+" is a blank, "%XX" a byte, a "%" not followed by hex digits is dropped with them; the bytes
// read as UTF-8 with U+FFFD for invalid sequences). Nothing when no piece has that name.
std::optional<std::string> query_param(std::string_view query, std::string_view name);

// The body's member `name` when the body is a JSON object and that member is a string (the last one
// of that name); otherwise query_param of the query; otherwise the empty text. The body may carry a
// phone's secret: it is read without a parsed copy, and nothing of it is left behind.
std::string request_param(std::string_view body, std::string_view query, std::string_view name);
// The same for the phone's secret itself, held in a secret buffer from the start.
core::SecretBuffer secret_request_param(std::string_view body, std::string_view query, std::string_view name);

}  // namespace tarvek::app
