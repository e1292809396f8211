#pragma once
// The command bridge between the page and the program's commands.
//
// This is the page's whole reach into the program: a POST of one message to the bridge's address in the
// app's own origin, which becomes a request for one of the 21 commands of the dispatcher. Only the
// bridge's script world holds the token such a request must carry. The shell defines no command of its
// own (no window, event, path, menu or process command), so nothing else is reachable from the page.

#include <webkit2/webkit2.h>

#include <string>
#include <string_view>

#include "apps/desktop/backend/command_request.h"
#include "apps/desktop/shell/command_bridge_body.h"
#include "apps/desktop/shell/shell_options.h"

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

// What the bridge sends back for one request. The bridge world's script resolves the page's call with the
// body of a 200 answer and rejects it with the body of any other.
// A command's answer: its JSON text (200), or its error text (422). The response reads the text in place;
// it is freed with the response's stream.
WebKitURISchemeResponse* command_answer_response(backend::CommandAnswer answer);

// A request refused before any command: 405 for a method other than POST, 403 otherwise.
WebKitURISchemeResponse* refusal_response(bool wrong_method);

class CommandBridge {
public:
    // `handler` takes each command, on the bridge's reading thread. The token is drawn fresh for each run.
    explicit CommandBridge(CommandHandler handler, std::string token = new_bridge_token());

    // Places the page's bridge object and the bridge world's script in the app's top frame.
    void install_scripts(WebKitUserContentManager* manager) const;

    // Answers one request to the bridge's address; on the GTK main thread. The answer is sent from the
    // main thread once the command has answered.
    void handle(WebKitURISchemeRequest* request);

    // The main thread's own part of handle(): the checks of one request, then the hand-over of its body
    // (borrowed; null when it has none), which is read on the reading thread.
    BridgeVerdict admit(const char* method, SoupMessageHeaders* headers, bool from_app_page) const;
    void hand_over(GInputStream* body, backend::Responder responder) { reader_.push(body, std::move(responder)); }

private:
    std::string token_;
    BridgeReader reader_;
};

}  // namespace tarvek::app
