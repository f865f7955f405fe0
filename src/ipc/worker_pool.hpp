#pragma once
// The worker threads that run command tasks.
//
// Command bodies block (SQLite, HTTP, child processes), so a fixed-size pool
// could be drained by a few long calls (a model download, an OAuth wait) and
// leave quick commands queued behind them. This pool starts another thread
// whenever a task arrives and no worker is idle, up to a generous cap.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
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
    void worker_loop();

    std::mutex mutex_;
    std::condition_variable work_cv_;
    std::condition_variable idle_cv_;
    std::deque<Task> queue_;
    std::vector<std::thread> threads_;
    std::size_t idle_ = 0;
    std::size_t running_ = 0;
    std::size_t max_threads_;
    bool stopping_ = false;
};

}  // namespace vantrel::ipc
