#pragma once
// What the bridge sends back for one request. The bridge world's script resolves the page's call with the
// body of a 200 answer and rejects it with the body of any other.

#include <webkit2/webkit2.h>

#include "apps/desktop/backend/command_request.h"

namespace tarvek::app {

// The command's answer: its JSON text (200), or its error text (422). The response reads the text in
// place; it is freed with the response's stream.
WebKitURISchemeResponse* command_answer_response(backend::CommandAnswer answer);

// A request refused before any command: 405 for a method other than POST, 403 otherwise.
WebKitURISchemeResponse* refusal_response(bool wrong_method);

}  // namespace tarvek::app
