/*
 * Moves request bodies from the calling thread to one worker thread, which hands them to the
 * command handler one at a time. A reference taken in push travels with the job and is given back
 * by an idle callback, whether the job was read or refused.
 */
#include "apps/desktop/shell/bridge_reader.h"

#include "apps/desktop/backend/command_queue.h"
#include "apps/desktop/shell/bridge_message.h"

namespace tarvek::app {
namespace {

// Removing the source makes the callback run once; a second run would drop a reference that push
// never took.
gboolean release_on_main_thread(gpointer body) {
    g_object_unref(body);
    return G_SOURCE_REMOVE;
}

}  // namespace

BridgeReader::BridgeReader(CommandHandler handler)
    : handler_(std::move(handler)), worker_([this](Job job) { read(std::move(job)); }) {}

void BridgeReader::push(GInputStream* body, backend::Responder responder) {
    if (body != nullptr) g_object_ref(body);
    // A refused job comes back with its responder, so the page still gets an answer during
    // shutdown.
    if (auto refused = worker_.push(Job{body, std::move(responder)})) {
        refused->responder.reject(backend::shutting_down_text);
        if (body != nullptr) g_idle_add_full(G_PRIORITY_DEFAULT, release_on_main_thread, body, nullptr);
    }
}

void BridgeReader::read(Job job) const {
    hand_over_message(job.body, std::move(job.responder), handler_);
    // Posted even when no main loop runs here, so the release never happens on this thread.
    if (job.body != nullptr) g_idle_add_full(G_PRIORITY_DEFAULT, release_on_main_thread, job.body, nullptr);
}

}  // namespace tarvek::app
