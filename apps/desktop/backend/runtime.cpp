/*
 * Runs tasks on threads that share one io_context, and blocking jobs on a separate pool. The guard
 * work_ keeps idle workers inside run(); finish() drops it and lets the queues drain, while stop()
 * also halts both, and each ends in join(). Tasks and jobs are wrapped so that a std::exception is
 * logged and goes no further.
 */
#include "apps/desktop/backend/runtime.h"

#include <algorithm>
#include <exception>

#include <boost/asio/post.hpp>

#include "apps/desktop/backend/log.h"

namespace tarvek::backend {

namespace {

unsigned worker_count(unsigned requested) {
    if (requested != 0) return requested;
    // hardware_concurrency may return 0 when the count is unknown; two workers start then.
    return std::max(2u, std::thread::hardware_concurrency());
}

// A task that throws must not take the worker thread (and with it the process) down.
std::function<void()> contained(std::function<void()> task) {
    return [task = std::move(task)] {
        try {
            task();
        } catch (const std::exception&) {
            log_error("uma tarefa do runtime terminou com uma exceção");
        }
    };
}

}  // namespace

Runtime::Runtime(unsigned worker_threads, unsigned blocking_threads)
    : work_(boost::asio::make_work_guard(io_)), blocking_(std::max(1u, blocking_threads)) {
    const unsigned count = worker_count(worker_threads);
    workers_.reserve(count);
    for (unsigned i = 0; i < count; ++i) workers_.emplace_back([this] { io_.run(); });
}

Runtime::~Runtime() { stop(); }

void Runtime::spawn(std::function<void()> task) { boost::asio::post(io_, contained(std::move(task))); }

void Runtime::spawn_blocking(std::function<void()> job) {
    // Blocking jobs count as io_context work, so finish() also waits for them.
    auto work = boost::asio::make_work_guard(io_);
    boost::asio::post(blocking_, [job = contained(std::move(job)), work = std::move(work)]() mutable {
        job();
        // Released after the job returns, so any task it spawned is queued before the workers can
        // run out of work.
        work.reset();
    });
}

void Runtime::finish() {
    work_.reset();
    join();
}

void Runtime::stop() {
    work_.reset();
    io_.stop();
    blocking_.stop();
    join();
}

void Runtime::join() {
    for (auto& worker : workers_)
        if (worker.joinable()) worker.join();
    // Emptied so that the destructor's stop() finds no worker left to join after an earlier
    // finish().
    workers_.clear();
    blocking_.join();
}

}  // namespace tarvek::backend
