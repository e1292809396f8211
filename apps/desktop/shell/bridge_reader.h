#pragma once
// BridgeReader: one thread that reads the bodies of the bridge's requests in arrival order and hands each
// to the command handler, so the GTK main thread never copies a large message, and commands reach the
// handler in the order the page sent them. It is not the command worker: an unknown name is still
// refused at once while a long command runs.

#include <gio/gio.h>

#include "apps/desktop/backend/serial_worker.h"
#include "apps/desktop/shell/shell_options.h"

namespace tarvek::app {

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
