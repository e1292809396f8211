#pragma once
// What the GTK main thread does with one message of the page: it copies the text out of the script
// value, refuses one over the size limit and hands the text over unparsed. The backend worker reads
// the command and its arguments from it.

#include <jsc/jsc.h>

#include <string>
#include <string_view>

#include "apps/desktop/backend/command_request.h"
#include "apps/desktop/shell/shell_options.h"

namespace tarvek::app {

// The answer to a message that is no request {"cmd": "<name>", "args": <any>}.
inline constexpr const char* invalid_bridge_message_text = "Pedido inválido: falta o nome do comando.";

// The command name at the start of a message as the bridge object writes it ({"cmd":"name",…}),
// without reading the rest; empty for any other text. It only routes the message: the worker's
// reading of the whole text decides.
std::string_view leading_command_name(std::string_view text);

// Hands the message in `value` (a string) to `handler`, or refuses it through `responder`.
void hand_over_message(JSCValue* value, backend::Responder responder, const CommandHandler& handler);

}  // namespace tarvek::app
