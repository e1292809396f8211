#pragma once
// A command request as any front end delivers it (the window's shell, the command host, a test):
// the command name, its JSON arguments and a one-shot responder.

#include <functional>
#include <string>
#include <string_view>

#include "apps/desktop/backend/app_result.h"
#include "apps/desktop/backend/command_payload.h"
#include "core/secret_buffer.h"

namespace tarvek::backend {

// ok: text is the compact JSON of the answer. Otherwise text is the error text itself (plain, not
// JSON-quoted); a front end that speaks JSON sends it as a JSON string. An answer may be a whole vault
// (unlock_vault, create_vault, an import), so its text is a secret buffer up to where it leaves.
struct CommandAnswer {
    bool ok = false;
    core::SecretBuffer text;
};

// Answers a request exactly once. Later calls are ignored; a responder destroyed without an answer
// rejects the request, so no caller is ever left waiting.
class Responder {
public:
    using Deliver = std::function<void(CommandAnswer)>;

    explicit Responder(Deliver deliver) : deliver_(std::move(deliver)) {}
    Responder(Responder&& other) noexcept : deliver_(std::exchange(other.deliver_, nullptr)) {}
    Responder& operator=(Responder&& other) noexcept;
    Responder(const Responder&) = delete;
    Responder& operator=(const Responder&) = delete;
    ~Responder();

    void answer(core::SecretBuffer json) { deliver({.ok = true, .text = std::move(json)}); }
    void answer(std::string_view json) { answer(core::SecretBuffer(json)); }
    void reject(std::string_view error_text) { deliver({.ok = false, .text = core::SecretBuffer(error_text)}); }
    bool answered() const { return !deliver_; }

private:
    void deliver(CommandAnswer answer);

    Deliver deliver_;
};

// Answers a command that finishes later (a task): the compact JSON of its answer, or its error text.
using CommandDone = std::function<void(AppResult<core::SecretBuffer>)>;

struct CommandRequest {
    std::string name;
    CommandPayload args;  // an object of camelCase keys; anything else counts as no arguments
    Responder responder;
};

}  // namespace tarvek::backend
