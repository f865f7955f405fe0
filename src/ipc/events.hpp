#pragma once
// Events to the page and the application handle that commands receive.

#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace vantrel::ipc {

class WorkerPool;

// Where events go: the window's web view, a test's recorder, the invoke tool's
// standard output. Callable from any thread; events from one thread arrive in order.
class EventSink {
public:
    virtual ~EventSink() = default;
    // `payload_json` is the event's payload as JSON text (a string payload is quoted).
    virtual std::expected<void, std::string> emit(std::string_view event, std::string_view payload_json) = 0;
};

// A sink that drops everything (for hosts that show no page).
class NullEventSink final : public EventSink {
public:
    std::expected<void, std::string> emit(std::string_view, std::string_view) override { return {}; }
};

// The "application handle" parameter of a command: emitting events, the
// application data folder, and starting background work that outlives the call.
class AppHandle {
public:
    AppHandle(std::shared_ptr<EventSink> events, std::filesystem::path data_dir, WorkerPool* pool);

    std::expected<void, std::string> emit(std::string_view event, std::string_view payload_json) const;
    const std::filesystem::path& data_dir() const noexcept { return data_dir_; }
    // Runs `task` on the command workers (on a new detached thread when the
    // handle has no pool).
    void spawn(std::move_only_function<void()> task) const;

private:
    std::shared_ptr<EventSink> events_;
    std::filesystem::path data_dir_;
    WorkerPool* pool_;
};

}  // namespace vantrel::ipc
