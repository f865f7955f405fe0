#include "ipc/worker_pool.hpp"

#include <cstdio>
#include <exception>

namespace vantrel::ipc {

WorkerPool::WorkerPool(std::size_t max_threads) : max_threads_(max_threads == 0 ? 1 : max_threads) {}

WorkerPool::~WorkerPool() {
    std::vector<Worker*> parked;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        parked.swap(idle_);
        for (Worker* worker : parked) worker->woken = true;
    }
    for (Worker* worker : parked) worker->wake.notify_one();
    // No thread starts once stopping: the list stays as it is while it is joined.
    for (auto& worker : workers_)
        if (worker->thread.joinable()) worker->thread.join();
}

void WorkerPool::post(Task task) {
    std::unique_lock lock(mutex_);
    queue_.push_back(std::move(task));
    if (!idle_.empty()) {
        Worker* next = idle_.back();
        idle_.pop_back();
        next->woken = true;
        lock.unlock();
        next->wake.notify_one();  // after unlocking, so the woken thread does not wait for the mutex
        return;
    }
    // While stopping, the workers still running take what is queued before they end.
    if (stopping_ || workers_.size() >= max_threads_) return;
    workers_.reserve(workers_.size() + 1);  // once the thread runs, keeping its record cannot fail
    auto worker = std::make_unique<Worker>();
    worker->thread = std::thread([this, self = worker.get()] { worker_loop(*self); });
    workers_.push_back(std::move(worker));
    idle_.reserve(workers_.size());  // parking never allocates
}

void WorkerPool::wait_idle() {
    std::unique_lock lock(mutex_);
    idle_cv_.wait(lock, [this] { return queue_.empty() && running_ == 0; });
}

void WorkerPool::worker_loop(Worker& self) {
    std::unique_lock lock(mutex_);
    for (;;) {
        if (queue_.empty()) {
            if (stopping_) return;  // drained
            self.woken = false;
            idle_.push_back(&self);
            self.wake.wait(lock, [&self] { return self.woken; });
            continue;  // a worker that was busy may have taken the task this one was woken for
        }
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
