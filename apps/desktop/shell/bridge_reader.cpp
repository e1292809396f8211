#include "apps/desktop/shell/bridge_reader.h"

#include "apps/desktop/shell/bridge_message.h"

namespace tarvek::app {
namespace {

gboolean release_on_main_thread(gpointer body) {
    g_object_unref(body);
    return G_SOURCE_REMOVE;
}

}  // namespace

BridgeReader::BridgeReader(CommandHandler handler) : handler_(std::move(handler)), worker_([this] { run(); }) {}

BridgeReader::~BridgeReader() {
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
        ready_.notify_one();
    }
    worker_.join();
}

void BridgeReader::push(GInputStream* body, backend::Responder responder) {
    if (body != nullptr) g_object_ref(body);
    std::lock_guard lock(mutex_);
    pending_.push_back(Job{body, std::move(responder)});
    ready_.notify_one();
}

void BridgeReader::run() {
    for (;;) {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [this] { return closing_ || !pending_.empty(); });
        if (pending_.empty()) return;  // closing and drained
        Job job = std::move(pending_.front());
        pending_.pop_front();
        lock.unlock();
        hand_over_message(job.body, std::move(job.responder), handler_);
        // Posted even when no main loop runs here, so the release never happens on this thread.
        if (job.body != nullptr) g_idle_add_full(G_PRIORITY_DEFAULT, release_on_main_thread, job.body, nullptr);
    }
}

}  // namespace tarvek::app
