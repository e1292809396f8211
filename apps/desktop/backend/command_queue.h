#pragma once
// CommandQueue: one worker thread that runs requests one at a time in arrival order, so commands
// never overlap and the front end's thread never waits for a key derivation.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "apps/desktop/backend/command_request.h"

namespace tarvek::backend {

class CommandQueue {
public:
    using Handler = std::function<void(CommandRequest)>;

    explicit CommandQueue(Handler handler);
    CommandQueue(const CommandQueue&) = delete;
    CommandQueue& operator=(const CommandQueue&) = delete;
    ~CommandQueue();  // close()

    // Queues the request. After close() the request is rejected at once.
    void push(CommandRequest request);

    // Runs what is queued, then stops the worker and joins it. Safe to call twice.
    void close();

private:
    void run();

    Handler handler_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<CommandRequest> pending_;  // guarded by mutex_
    bool closing_ = false;                // guarded by mutex_
    std::thread worker_;
};

}  // namespace tarvek::backend
