/*
 * Runs requests on one worker thread in arrival order: push appends under the mutex and wakes the
 * worker, which takes one request at a time and calls the handler with the lock released, so
 * pushing never waits for a running command. Closing lets the worker drain the queue before it
 * exits, while later requests are rejected.
 */
#include "apps/desktop/backend/command_queue.h"

namespace tarvek::backend {

CommandQueue::CommandQueue(Handler handler) : handler_(std::move(handler)), worker_([this] { run(); }) {}

CommandQueue::~CommandQueue() { close(); }

void CommandQueue::push(CommandRequest request) {
    {
        std::lock_guard lock(mutex_);
        if (!closing_) {
            pending_.push_back(std::move(request));
            ready_.notify_one();
            return;
        }
    }
    request.responder.reject("O programa está encerrando; o comando não foi executado.");
}

void CommandQueue::close() {
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
        ready_.notify_one();
    }
    // A close made from the worker itself skips the join, since a thread cannot join itself.
    if (worker_.joinable() && worker_.get_id() != std::this_thread::get_id()) worker_.join();
}

void CommandQueue::run() {
    for (;;) {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [this] { return closing_ || !pending_.empty(); });
        if (pending_.empty()) return;  // closing and drained
        CommandRequest request = std::move(pending_.front());
        pending_.pop_front();
        lock.unlock();
        handler_(std::move(request));
    }
}

}  // namespace tarvek::backend
