#include "ipc/events.hpp"

#include <thread>

#include "ipc/worker_pool.hpp"

namespace vantrel::ipc {

AppHandle::AppHandle(std::shared_ptr<EventSink> events, std::filesystem::path data_dir, WorkerPool* pool)
    : events_(events ? std::move(events) : std::make_shared<NullEventSink>()),
      data_dir_(std::move(data_dir)),
      pool_(pool) {}

std::expected<void, std::string> AppHandle::emit(std::string_view event, std::string_view payload_json) const {
    return events_->emit(event, payload_json);
}

void AppHandle::spawn(std::move_only_function<void()> task) const {
    if (pool_) pool_->post(std::move(task));
    else std::thread(std::move(task)).detach();
}

}  // namespace vantrel::ipc
