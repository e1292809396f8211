#pragma once
// TaskCrew: a few threads started ahead of the work they will share, so that the work does not wait for
// threads to be created (on a virtual machine, starting eight takes milliseconds). The tasks may handle
// secrets: each thread wipes the stack its task used before it waits again.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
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

}  // namespace tarvek::backend
