#pragma once
// TaskCrew: a few threads started ahead of the work they will share, so that the work does not wait for
// threads to be created (on a virtual machine, starting eight takes milliseconds). The tasks may handle
// secrets: each thread wipes the stack its task used before it waits again.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace tarvek::backend {

class TaskCrew {
public:
    // `threads` threads; fewer when the system gives no more.
    explicit TaskCrew(std::size_t threads);
    TaskCrew(const TaskCrew&) = delete;
    TaskCrew& operator=(const TaskCrew&) = delete;
    ~TaskCrew();

    std::size_t size() const { return threads_.size(); }

    // task(i) for every i below count, each taken by whichever thread is free next, and returns when all
    // are done; without threads, the caller takes them all. A thread slowed down (another program on its
    // processor, page faults) takes fewer, so cut the work finer than the crew. A task may throw only
    // std::bad_alloc: the thread takes no more tasks, the others go on, and the call then throws it.
    void share(std::size_t count, const std::function<void(std::size_t)>& task);

private:
    void serve();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    const std::function<void(std::size_t)>* task_ = nullptr;
    std::size_t count_ = 0;
    std::size_t round_ = 0;    // bumped for every call of share
    std::size_t pending_ = 0;  // threads still working on this round
    bool out_of_memory_ = false;  // a task of this round threw std::bad_alloc
    std::atomic<std::size_t> next_ = 0;  // the next task to take
    bool stopping_ = false;
    std::vector<std::jthread> threads_;
};

// A crew started by its first use and kept, for work with nothing to hide the threads' start behind (a
// save's vault). One user at a time: the others wait.
class StandingCrew {
public:
    StandingCrew() = default;
    StandingCrew(const StandingCrew&) = delete;
    StandingCrew& operator=(const StandingCrew&) = delete;

    // work(crew), with the crew to itself; the first call starts it with `threads` threads.
    template <class Work>
    decltype(auto) with(std::size_t threads, Work&& work) {
        const std::lock_guard lock(mutex_);
        if (!crew_) crew_.emplace(threads);
        return std::forward<Work>(work)(*crew_);
    }

private:
    std::mutex mutex_;
    std::optional<TaskCrew> crew_;
};

}  // namespace tarvek::backend
