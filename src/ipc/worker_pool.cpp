#include "ipc/worker_pool.hpp"

#include <cstdio>
#include <exception>

namespace vantrel::ipc {

WorkerPool::WorkerPool(std::size_t max_threads) : max_threads_(max_threads == 0 ? 1 : max_threads) {}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    work_cv_.notify_all();
    for (auto& t : threads_) t.join();
}

void WorkerPool::post(Task task) {
    std::unique_lock lock(mutex_);
    queue_.push_back(std::move(task));
    if (idle_ >= queue_.size() || threads_.size() >= max_threads_) {
        lock.unlock();
        work_cv_.notify_one();
        return;
    }
    threads_.emplace_back([this] { worker_loop(); });
}

void WorkerPool::wait_idle() {
    std::unique_lock lock(mutex_);
    idle_cv_.wait(lock, [this] { return queue_.empty() && running_ == 0; });
}

void WorkerPool::worker_loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        ++idle_;
        work_cv_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        --idle_;
        if (queue_.empty()) return;  // stopping and drained
        Task task = std::move(queue_.front());
        queue_.pop_front();
        ++running_;
        lock.unlock();
        try {
            task();
        } catch (const std::exception& e) {
            // Tasks answer their own failures; reaching here is a programming error.
            std::fprintf(stderr, "Error: worker task ended with an exception: %s\n", e.what());
        } catch (...) {
            std::fprintf(stderr, "Error: worker task ended with an exception\n");
        }
        task = nullptr;  // release what the task held before reporting idle
        lock.lock();
        --running_;
        if (queue_.empty() && running_ == 0) idle_cv_.notify_all();
    }
}

}  // namespace vantrel::ipc
