#pragma once
// SerialWorker: one thread that takes jobs one at a time, in the order they were pushed. Closing runs what
// is queued, then joins; a job pushed after that is handed back to the caller.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace tarvek::backend {

template <class Job>
class SerialWorker {
public:
    using Handler = std::function<void(Job)>;

    explicit SerialWorker(Handler handler) : handler_(std::move(handler)), worker_([this] { run(); }) {}
    SerialWorker(const SerialWorker&) = delete;
    SerialWorker& operator=(const SerialWorker&) = delete;
    ~SerialWorker() { close(); }

    // Queues the job; the job itself when the worker is closed.
    std::optional<Job> push(Job job) {
        std::lock_guard lock(mutex_);
        if (closing_) return std::optional<Job>(std::move(job));
        pending_.push_back(std::move(job));
        ready_.notify_one();
        return std::nullopt;
    }

    // Runs what is queued, then stops the thread and joins it. Safe to call twice, and from a job.
    void close() {
        {
            std::lock_guard lock(mutex_);
            closing_ = true;
            ready_.notify_one();
        }
        if (worker_.joinable() && worker_.get_id() != std::this_thread::get_id()) worker_.join();
    }

private:
    void run() {
        for (;;) {
            std::unique_lock lock(mutex_);
            ready_.wait(lock, [this] { return closing_ || !pending_.empty(); });
            if (pending_.empty()) return;  // closing and drained
            Job job = std::move(pending_.front());
            pending_.pop_front();
            lock.unlock();
            handler_(std::move(job));
        }
    }

    Handler handler_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<Job> pending_;  // guarded by mutex_
    bool closing_ = false;     // guarded by mutex_
    std::thread worker_;       // last: it starts once everything above exists
};

}  // namespace tarvek::backend
