/*
 * Keeps a responder to one delivery: deliver empties the stored callback before calling it, and
 * the destructor and move assignment reject a request that is still unanswered.
 */
#include "apps/desktop/backend/command_request.h"

namespace tarvek::backend {

namespace {
constexpr const char* unanswered_text = "O comando terminou sem resposta.";
}

Responder& Responder::operator=(Responder&& other) noexcept {
    if (this != &other) {
        if (deliver_) deliver({.ok = false, .text = core::SecretBuffer(unanswered_text)});
        deliver_ = std::exchange(other.deliver_, nullptr);
    }
    return *this;
}

Responder::~Responder() {
    if (deliver_) deliver({.ok = false, .text = core::SecretBuffer(unanswered_text)});
}

void Responder::deliver(CommandAnswer answer) {
    if (!deliver_) return;
    // Emptied before the call, so a callback that reaches this responder again finds nothing to
    // deliver.
    auto deliver = std::exchange(deliver_, nullptr);
    deliver(std::move(answer));
}

}  // namespace tarvek::backend
