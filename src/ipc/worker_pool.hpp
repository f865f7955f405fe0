#pragma once
// The worker threads that run command tasks.
//
// Command bodies block (SQLite, HTTP, child processes), so a fixed-size pool
// could be drained by a few long calls (a model download, an OAuth wait) and
// leave quick commands queued behind them. This pool starts another thread
// whenever a task arrives and no worker is idle, up to a generous cap.
//
// A task wakes the worker that went idle last: its caches, and the processor
// it last ran on, are the most likely to be warm, and the others stay parked.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace vantrel::ipc {

class WorkerPool {
public:
    using Task = std::move_only_function<void()>;

    explicit WorkerPool(std::size_t max_threads = 256);
    ~WorkerPool();  // runs every queued task to its end, then joins
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    void post(Task task);
    // Blocks until no task is queued or running (tasks posted meanwhile count).
    void wait_idle();

private:
    // One thread and what wakes it alone. The pool owns it until the threads are joined, so a
    // wake-up may be sent after the mutex is let go.
    struct Worker {
        std::condition_variable wake;
        bool woken = false;
        std::thread thread;
    };

    void worker_loop(Worker& self);

    std::mutex mutex_;
    std::condition_variable idle_cv_;
    std::deque<Task> queue_;
    std::vector<std::unique_ptr<Worker>> workers_;
    std::vector<Worker*> idle_;  // parked workers, the last to park at the back
    std::size_t running_ = 0;
    std::size_t max_threads_;
    bool stopping_ = false;
};

}  // namespace vantrel::ipc
