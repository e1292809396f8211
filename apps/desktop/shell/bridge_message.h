#pragma once
// What becomes of one command sent to the bridge: its body is read off the GTK main thread, refused over
// the size limit, and handed over unparsed. The backend worker reads the command and its arguments from it.

#include <gio/gio.h>

#include <string>
#include <string_view>

#include "apps/desktop/backend/command_request.h"
#include "apps/desktop/shell/shell_options.h"
#include "core/secret_buffer.h"

namespace tarvek::app {

// The answer to a message that is no request {"cmd": "<name>", "args": <any>}.
inline constexpr const char* invalid_bridge_message_text = "Pedido inválido: falta o nome do comando.";

// The command name at the start of a message as the bridge object writes it ({"cmd":"name",…}),
// without reading the rest; empty for any other text. It only routes the message: the worker's
// reading of the whole text decides.
std::string_view leading_command_name(std::string_view text);

enum class BodyRead { ok, too_large, failed };

// Reads all of `body` (null: no body) into `out`, but never more than one byte past the size limit.
// The message may hold a password or the whole vault: `out` is a secret buffer, wiped on failure.
BodyRead read_message_body(GInputStream* body, core::SecretBuffer& out);

// Reads the message in `body` and hands it to `handler`, or refuses it through `responder`: over the size
// limit, unreadable or empty. Blocks while reading: call it off the main thread.
void hand_over_message(GInputStream* body, backend::Responder responder, const CommandHandler& handler);

}  // namespace tarvek::app
