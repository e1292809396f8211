/*
 * Runs numbered tasks on waiting threads, one round per call of share. The caller publishes the
 * task under the mutex and wakes the threads, which draw indexes from an atomic counter and report
 * back through pending_. There is one slot for the round's state, so calls of share must not
 * overlap.
 */
#include "apps/desktop/backend/task_crew.h"

#include <new>
#include <system_error>
#include <utility>

#include "core/secret_buffer.h"

namespace tarvek::backend {

TaskCrew::TaskCrew(std::size_t threads) {
    threads_.reserve(threads);
    try {
        for (std::size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { serve(); });
    } catch (const std::system_error&) {
        // A smaller crew; with none, share() does the work on its caller.
    }
}

TaskCrew::~TaskCrew() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    threads_.clear();  // joins
}

void TaskCrew::share(std::size_t count, const std::function<void(std::size_t)>& task) {
    if (threads_.empty()) {
        for (std::size_t i = 0; i < count; ++i) task(i);
        return;
    }
    {
        const std::lock_guard lock(mutex_);
        // A pointer is enough: share does not return before every thread has finished with the
        // task.
        task_ = &task;
        count_ = count;
        next_ = 0;
        pending_ = threads_.size();
        ++round_;
    }
    wake_.notify_all();
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return pending_ == 0; });
    task_ = nullptr;
    if (std::exchange(out_of_memory_, false)) throw std::bad_alloc();
}

void TaskCrew::serve() {
    std::size_t seen = 0;
    std::unique_lock lock(mutex_);
    while (true) {
        // Comparing rounds keeps a thread from serving the same round twice after a spurious
        // wake-up.
        wake_.wait(lock, [this, seen] { return stopping_ || round_ != seen; });
        if (stopping_) return;
        seen = round_;
        const auto* task = task_;
        const std::size_t count = count_;
        lock.unlock();
        bool out_of_memory = false;
        try {
            // Each draw is unique; with 9 tasks and 4 threads the counter ends at 13, since every
            // thread draws one index too many.
            for (std::size_t i = next_++; i < count; i = next_++) (*task)(i);
        } catch (const std::bad_alloc&) {
            out_of_memory = true;
        }
        core::wipe_stack_below();
        lock.lock();
        out_of_memory_ = out_of_memory_ || out_of_memory;
        if (--pending_ == 0) done_.notify_one();
    }
}

}  // namespace tarvek::backend
