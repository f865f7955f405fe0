#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <mutex>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "ipc/worker_pool.hpp"

namespace vantrel::ipc {
namespace {

// Starts `count` workers at once: the tasks meet, so each needs a thread of its own.
void start_workers(WorkerPool& pool, std::ptrdiff_t count) {
    std::latch together(count);
    for (std::ptrdiff_t k = 0; k < count; ++k) pool.post([&] { together.arrive_and_wait(); });
    pool.wait_idle();
}

TEST(WorkerPool, GrowsWhileNoWorkerIsIdle) {
    WorkerPool pool;
    start_workers(pool, 6);  // would never return with fewer than six threads
}

// Calls one after another go to the worker that parked last, not round the idle ones.
TEST(WorkerPool, WakesTheWorkerThatWentIdleLast) {
    WorkerPool pool;
    start_workers(pool, 4);
    std::set<std::thread::id> ran_on;
    for (int k = 0; k < 20; ++k) {
        pool.post([&] { ran_on.insert(std::this_thread::get_id()); });
        pool.wait_idle();  // returns once the worker is parked again
    }
    EXPECT_EQ(ran_on.size(), 1u);
}

TEST(WorkerPool, QueuesBeyondItsCap) {
    WorkerPool pool(2);
    std::mutex mutex;
    std::set<std::thread::id> ran_on;
    std::latch gate(1);
    for (int k = 0; k < 6; ++k)
        pool.post([&] {
            gate.wait();
            std::lock_guard lock(mutex);
            ran_on.insert(std::this_thread::get_id());
        });
    gate.count_down();
    pool.wait_idle();
    EXPECT_LE(ran_on.size(), 2u);
}

// The destructor runs what is queued, including what running tasks post meanwhile.
TEST(WorkerPool, DestructorRunsQueuedTasks) {
    std::atomic<int> ran{0};
    std::latch gate(1);
    {
        auto owned = std::make_unique<WorkerPool>(1);
        WorkerPool* pool = owned.get();
        pool->post([&ran, &gate, pool] {
            gate.wait();
            pool->post([&ran] { ++ran; });
            ++ran;
        });
        for (int k = 0; k < 5; ++k) pool->post([&ran] { ++ran; });
        std::jthread closer([&owned] { owned.reset(); });
        gate.count_down();
    }
    EXPECT_EQ(ran.load(), 7);
}

TEST(WorkerPool, WaitIdleCountsTasksPostedMeanwhile) {
    WorkerPool pool;
    std::atomic<int> ran{0};
    pool.post([&] {
        for (int k = 0; k < 10; ++k) pool.post([&] { ++ran; });
    });
    pool.wait_idle();
    EXPECT_EQ(ran.load(), 10);
}

}  // namespace
}  // namespace vantrel::ipc
