#pragma once
// The asynchronous runtime: an io_context run by worker threads (task commands, the local server's
// listener and connections) and a separate pool for blocking work (HTTP transfers), so a slow
// transfer never holds up a worker.

#include <functional>
#include <thread>
#include <vector>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/thread_pool.hpp>

namespace tarvek::backend {

class Runtime {
public:
    // Zero threads means one per processor (at least two).
    explicit Runtime(unsigned worker_threads = 0, unsigned blocking_threads = 4);
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;
    ~Runtime();  // stop()

    boost::asio::io_context& io_context() { return io_; }

    // Runs the task on a worker thread; nobody waits for it.
    void spawn(std::function<void()> task);
    // Runs the job on the blocking pool; nobody waits for it.
    void spawn_blocking(std::function<void()> job);

    // Lets every task and job already spawned, and whatever they spawn, finish; then joins the
    // threads. A task that never ends (a listener) makes this wait for ever: use stop() then.
    void finish();
    // Abandons pending work and joins the threads.
    void stop();

private:
    void join();

    boost::asio::io_context io_;
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work_;
    boost::asio::thread_pool blocking_;
    std::vector<std::thread> workers_;
};

}  // namespace tarvek::backend
