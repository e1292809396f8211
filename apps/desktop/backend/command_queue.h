#pragma once
// CommandQueue: one worker thread that runs requests one at a time in arrival order, so commands
// never overlap and the front end's thread never waits for a key derivation.

#include <functional>

#include "apps/desktop/backend/command_request.h"
#include "apps/desktop/backend/serial_worker.h"
#include "core/secret_buffer.h"

namespace tarvek::backend {

// The answer to a request that arrives once the program is closing.
inline constexpr const char* shutting_down_text = "O programa está encerrando; o comando não foi executado.";

class CommandQueue {
public:
    using Handler = std::function<void(CommandRequest)>;

    explicit CommandQueue(Handler handler)
        : worker_([handler = std::move(handler)](CommandRequest request) {
              handler(std::move(request));
              // A command's secrets (the derived key, a password on its way) linger in the frames it used.
              core::wipe_stack_below();
          }) {}

    // Queues the request. After close() the request is rejected at once.
    void push(CommandRequest request) {
        if (auto refused = worker_.push(std::move(request))) refused->responder.reject(shutting_down_text);
    }

    // Runs what is queued, then stops the worker and joins it. Safe to call twice.
    void close() { worker_.close(); }

private:
    SerialWorker<CommandRequest> worker_;
};

}  // namespace tarvek::backend
