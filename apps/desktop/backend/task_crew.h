#pragma once
// TaskCrew: a few threads started ahead of the work they will share, so that the work does not wait for
// threads to be created (on a virtual machine, starting eight takes milliseconds). The tasks may handle
// secrets: each thread wipes the stack its task used before it waits again.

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

    // task(i) for every i below count, at once, and returns when all are done: thread t takes t,
    // t + size(), ... (so a task index meets the same thread in every run); without threads, the caller
    // takes them all. The task must not throw.
    void run(std::size_t count, const std::function<void(std::size_t)>& task);

private:
    void serve(std::size_t first);

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    const std::function<void(std::size_t)>* task_ = nullptr;
    std::size_t count_ = 0;
    std::size_t round_ = 0;    // bumped for every run
    std::size_t pending_ = 0;  // threads still working on this round
    std::size_t stride_ = 0;   // the number of threads, once all are started
    bool stopping_ = false;
    std::vector<std::jthread> threads_;
};

}  // namespace tarvek::backend
