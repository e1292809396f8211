#pragma once
// BackgroundDrop: what a command leaves behind once its answer is made (its threads, the buffers it
// wiped its way through) is wiped and freed on a thread of its own, so the answer does not wait for it.
// Whatever must be gone at some point (the vault locking) waits for it there.

#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "core/secret_buffer.h"

namespace tarvek::backend {

class BackgroundDrop {
public:
    BackgroundDrop() = default;
    BackgroundDrop(const BackgroundDrop&) = delete;
    BackgroundDrop& operator=(const BackgroundDrop&) = delete;
    ~BackgroundDrop() { wait(); }

    // Destroys `leftovers` on a thread of its own, after what was handed over before; here and now when
    // no thread can be started.
    template <class T>
    void drop(std::unique_ptr<T> leftovers) {
        const std::lock_guard lock(mutex_);
        join();
        try {
            thread_ = std::jthread([held = std::move(leftovers)]() mutable {
                held.reset();
                core::wipe_stack_below();  // what the destructors left on this thread's stack
            });
        } catch (const std::system_error&) {
            // The thread's callable, and the leftovers with it, were destroyed on this thread.
        }
    }

    // Returns once everything handed over has been destroyed.
    void wait() {
        const std::lock_guard lock(mutex_);
        join();
    }

private:
    void join() {
        if (thread_.joinable()) thread_.join();
    }

    std::mutex mutex_;
    std::jthread thread_;
};

}  // namespace tarvek::backend
