#pragma once
// The command bridge between the page and the program's commands.
//
// This is the page's whole reach into the program: a POST of one message to the bridge's address in the
// app's own origin, which becomes a request for one of the 21 commands of the dispatcher. Only the
// bridge's script world holds the token such a request must carry. The shell defines no command of its
// own (no window, event, path, menu or process command), so nothing else is reachable from the page.

#include <webkit2/webkit2.h>

#include <string>

#include "apps/desktop/shell/bridge_reader.h"
#include "apps/desktop/shell/bridge_request.h"
#include "apps/desktop/shell/shell_options.h"

namespace tarvek::app {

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
