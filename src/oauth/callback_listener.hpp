#pragma once
// The loopback listener that receives the browser's redirect at the end of an authorisation, the
// same for every accounting service. It waits until its deadline whatever else the browser sends
// (an icon request, an unused pre-connection, a slow or oversized request), serves the one
// redirect that carries the service's parameters, and can be stopped by the next authorisation so
// that the port is ours to bind again.

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace vantrel::ipc {
class AppHandle;
}

namespace vantrel::oauth {

class ListenerStop;

// Where a service's listener binds and how long it waits for the browser: the service's own port
// and 300 seconds, unless a test build moves them (the redirect address the service is given still
// names the service's port).
class CallbackSettings {
public:
    explicit CallbackSettings(std::uint16_t port) : service_port_(port) {}

    std::uint16_t port() const;
    std::chrono::milliseconds wait() const;
    void set_port_for_testing(std::optional<std::uint16_t> port);
    void set_wait_for_testing(std::optional<std::chrono::milliseconds> wait);

private:
    const std::uint16_t service_port_;
    mutable std::mutex mutex_;
    std::optional<std::uint16_t> port_;
    std::optional<std::chrono::milliseconds> wait_;
};

// A callback port bound for one authorisation, handed to the task that serves it. Whoever holds
// it holds the port; it lets go when served, stopped or dropped.
class BoundCallbackPort {
public:
    BoundCallbackPort(BoundCallbackPort&& other) noexcept;
    BoundCallbackPort& operator=(BoundCallbackPort&&) = delete;
    BoundCallbackPort(const BoundCallbackPort&) = delete;
    ~BoundCallbackPort();

    // Closes the listening socket and tells a waiting stop that the port is free.
    void release();
    int listen_fd() const noexcept { return fd_; }
    const ListenerStop& stop() const noexcept { return *stop_; }

private:
    friend class CallbackSlot;
    BoundCallbackPort(int fd, std::shared_ptr<ListenerStop> stop) : fd_(fd), stop_(std::move(stop)) {}
    int fd_ = -1;
    std::shared_ptr<ListenerStop> stop_;
};

// The one listener of a service's callback port that may be waiting. A new authorisation stops
// it before binding again: the old listener closes its socket and acknowledges before the new
// bind, so the port is never "in use" by our own listener and two starts never race for it.
class CallbackSlot {
public:
    CallbackSlot() = default;
    ~CallbackSlot() { stop(); }
    CallbackSlot(const CallbackSlot&) = delete;
    CallbackSlot& operator=(const CallbackSlot&) = delete;

    // Stops the listener this slot bound last (waiting until it has let go of its port), runs
    // `between` (the caller replaces its pending authorisation there) and binds 127.0.0.1:`port`
    // afresh. The error is the operating system's text: the port is held by another program.
    std::expected<BoundCallbackPort, std::string> rebind(std::uint16_t port, const std::function<void()>& between);
    // Stops the listener this slot bound last, if it still waits, and returns once the port is free.
    void stop();

private:
    std::mutex mutex_;  // held across a whole rebind
    std::shared_ptr<ListenerStop> current_;
};

// What tells one service's callback apart and how its browser is answered.
struct CallbackSite {
    std::string_view log_name;             // begins the listener's standard-error lines ("Xero", "QBO")
    std::string_view service;              // the service's name in the page's texts ("Xero", "QuickBooks")
    std::string_view success_event;        // payload: the connection record
    std::string_view error_event;          // payload: the message
    std::string_view missing_params_page;  // 400 body of a redirect to /callback without the parameters
    bool (*has_params)(std::string_view request_head);
    std::string (*success_page)();
    std::string (*failure_page)(std::string_view reason);
};

// Redeems the redirect whose request head it is given: the connection record as JSON, or the
// error text. Runs once the port has been released.
using RedeemCallback = std::move_only_function<std::expected<std::string, std::string>(std::string_view request_head)>;

// Whether `state` is the one of the authorisation now pending.
using AwaitedState = std::function<bool(std::string_view state)>;

// Serves `port` for up to `wait`: a request to another path is answered 404, a request to
// /callback without the site's parameters gets the 400 page, a connection that sends no whole
// request within its read limit is closed unanswered; all keep the listener waiting, and several
// connections are read side by side so a slow one holds up no other. The first request with the
// parameters, or a refusal (oauth.hpp) with the awaited state, releases the port and is redeemed
// before its browser hears the outcome (success page or failure page); the page then hears the
// site's success or error event. A refusal with another state is a stray request (a tab of an
// earlier authorisation). A time-out and an accept error end it with a standard-error line and the
// error event, so that the page stops waiting; a stop ends it silently (the page waits for the
// authorisation that stopped it).
void serve_callback(BoundCallbackPort port, const CallbackSite& site, std::chrono::milliseconds wait,
                    const ipc::AppHandle& app, const AwaitedState& awaited, RedeemCallback redeem);

}  // namespace vantrel::oauth
