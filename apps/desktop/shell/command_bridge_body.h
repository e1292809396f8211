#pragma once
// The command bridge's body reader. A command's body is read off the GTK main thread, refused over the size
// limit, and handed over unparsed; the backend worker reads the command and its arguments from it.
// BridgeReader is the one thread that does this, in arrival order, so the main thread never copies a large
// message and commands reach the handler in the order the page sent them. It is not the command worker: an
// unknown name is still refused at once while a long command runs.

#include <gio/gio.h>

#include <string>
#include <string_view>

#include "apps/desktop/backend/command_request.h"
#include "apps/desktop/backend/serial_worker.h"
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

class BridgeReader {
public:
    explicit BridgeReader(CommandHandler handler);
    // Destroying it reads what is queued, then joins the thread.

    // Takes a reference to `body` (null: no body). The last reference is given back on the main loop:
    // WebKit's body stream holds data that only the main thread may release.
    void push(GInputStream* body, backend::Responder responder);

private:
    struct Job {
        GInputStream* body;
        backend::Responder responder;
    };

    void read(Job job) const;

    CommandHandler handler_;
    backend::SerialWorker<Job> worker_;  // last: its thread uses handler_
};

}  // namespace tarvek::app
