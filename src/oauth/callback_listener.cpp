#include "oauth/callback_listener.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "ipc/events.hpp"
#include "ipc/reply.hpp"
#include "oauth/oauth.hpp"

namespace vantrel::oauth {

// Shared by a listener and the slot that bound it: the slot asks through an eventfd the listener
// polls beside its sockets, and the listener answers once its listening socket is closed.
class ListenerStop {
public:
    ListenerStop() : wake_fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
    ~ListenerStop() {
        if (wake_fd_ >= 0) ::close(wake_fd_);
    }
    ListenerStop(const ListenerStop&) = delete;
    ListenerStop& operator=(const ListenerStop&) = delete;

    bool valid() const noexcept { return wake_fd_ >= 0; }
    int wake_fd() const noexcept { return wake_fd_; }

    void ask() {
        const std::uint64_t one = 1;
        (void)!::write(wake_fd_, &one, sizeof one);
    }
    void mark_released() {
        {
            std::lock_guard lock(mutex_);
            released_ = true;
        }
        released_cv_.notify_all();
    }
    void wait_released() {
        std::unique_lock lock(mutex_);
        released_cv_.wait(lock, [this] { return released_; });
    }

private:
    int wake_fd_;
    std::mutex mutex_;
    std::condition_variable released_cv_;
    bool released_ = false;
};

std::uint16_t CallbackSettings::port() const {
    std::lock_guard lock(mutex_);
    return port_.value_or(service_port_);
}

std::chrono::milliseconds CallbackSettings::wait() const {
    std::lock_guard lock(mutex_);
    return wait_.value_or(std::chrono::seconds(300));
}

void CallbackSettings::set_port_for_testing(std::optional<std::uint16_t> port) {
    std::lock_guard lock(mutex_);
    port_ = port;
}

void CallbackSettings::set_wait_for_testing(std::optional<std::chrono::milliseconds> wait) {
    std::lock_guard lock(mutex_);
    wait_ = wait;
}

BoundCallbackPort::BoundCallbackPort(BoundCallbackPort&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), stop_(std::move(other.stop_)) {}

BoundCallbackPort::~BoundCallbackPort() { release(); }

void BoundCallbackPort::release() {
    if (fd_ >= 0) ::close(std::exchange(fd_, -1));
    if (stop_) stop_->mark_released();
}

namespace {

// Asks the listener to stop and waits until its port is free.
void stop_listener(std::shared_ptr<ListenerStop>& current) {
    if (!current) return;
    current->ask();
    current->wait_released();
    current.reset();
}

}  // namespace

std::expected<BoundCallbackPort, std::string> CallbackSlot::rebind(std::uint16_t port,
                                                                   const std::function<void()>& between) {
    std::lock_guard lock(mutex_);
    stop_listener(current_);
    between();

    auto stop = std::make_shared<ListenerStop>();
    if (!stop->valid()) return std::unexpected(std::string(std::strerror(errno)));
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return std::unexpected(std::string(std::strerror(errno)));
    // A listener that just closed may leave the port's connections in TIME_WAIT; that must not
    // keep the next authorisation from binding it.
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 16) != 0) {
        const std::string text = std::strerror(errno);
        ::close(fd);
        return std::unexpected(text);
    }
    current_ = stop;
    return BoundCallbackPort(fd, std::move(stop));
}

void CallbackSlot::stop() {
    std::lock_guard lock(mutex_);
    stop_listener(current_);
}

namespace {

using SteadyClock = std::chrono::steady_clock;

// A browser sends its request at once; a connection that has not sent a whole request head by
// then is judged by what it sent (an unused pre-connection: nothing, so it is closed unanswered).
constexpr auto kRequestReadLimit = std::chrono::seconds(10);
// The request head is read up to this many bytes; the parameters stand in its first line.
constexpr std::size_t kRequestHeadBytes = 8192;
// Connections read side by side; further ones wait in the backlog until one is done.
constexpr std::size_t kMaxOpenConnections = 16;

constexpr std::string_view kNotFoundPage = "<!DOCTYPE html><html><body><h2>Not Found</h2></body></html>";

struct Incoming {
    int fd = -1;
    std::string head;
    SteadyClock::time_point read_deadline;
};

bool head_complete(std::string_view head) {
    return head.size() >= kRequestHeadBytes || head.find("\r\n\r\n") != std::string_view::npos ||
           head.find("\n\n") != std::string_view::npos;
}

std::string http_answer(int status, std::string_view content_type, std::string_view body) {
    const char* reason = status == 200 ? "OK" : status == 400 ? "Bad Request" : "Not Found";
    std::string out = "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\n";
    out += "Content-Type: " + std::string(content_type) + "\r\n";
    out += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    out += "Connection: close\r\n\r\n";
    out += body;
    return out;
}

// Writes the answer and closes. The connection is non-blocking and the answer a few kilobytes,
// which the socket's buffer takes at once; a peer that reads nothing loses what does not fit.
void answer_and_close(int fd, int status, std::string_view content_type, std::string_view body) {
    const std::string answer = http_answer(status, content_type, body);
    std::string_view rest = answer;
    pollfd p{fd, POLLOUT, 0};
    while (!rest.empty()) {
        const ssize_t n = ::send(fd, rest.data(), rest.size(), MSG_NOSIGNAL);
        if (n > 0) {
            rest.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && ::poll(&p, 1, 1000) > 0) continue;
        break;
    }
    ::shutdown(fd, SHUT_WR);
    // Input left unread would make the close a reset, which can cost the browser its answer:
    // what has already arrived (the rest of an oversized request) is read away first.
    char sink[4096];
    for (int i = 0; i < 64 && ::recv(fd, sink, sizeof sink, MSG_DONTWAIT) > 0; ++i) {
    }
    ::close(fd);
}

// Answers a request that is not the redirect and says so; the redirect's connection stays open.
bool is_redirect(const Incoming& request, const CallbackSite& site, const AwaitedState& awaited) {
    if (request.head.empty()) {
        ::close(request.fd);
        return false;
    }
    const auto path = request_path(request.head);
    if (!path || *path != "/callback") {
        answer_and_close(request.fd, 404, "text/html", kNotFoundPage);
        return false;
    }
    const auto refusal = parse_callback_refusal(request.head);
    if (!site.has_params(request.head) && !(refusal && awaited(refusal->state))) {
        answer_and_close(request.fd, 400, "text/html", site.missing_params_page);
        return false;
    }
    return true;
}

// How a wait ended without a redirect: the listener gave up (the page is told why), or a new
// authorisation took the port over (the page waits for that one).
struct GaveUp {
    std::string message;
};
struct Stopped {};
using Waited = std::variant<Incoming, GaveUp, Stopped>;

void log_line(const CallbackSite& site, std::string_view what) {
    std::fprintf(stderr, "%.*s callback %.*s\n", static_cast<int>(site.log_name.size()), site.log_name.data(),
                 static_cast<int>(what.size()), what.data());
}

GaveUp accept_failed(const CallbackSite& site) {
    const std::string error = std::strerror(errno);
    log_line(site, "accept error: " + error);
    return GaveUp{fmt::format("Stopped waiting for {}: {}. Try connecting again.", site.service, error)};
}

void emit_error(const ipc::AppHandle& app, const CallbackSite& site, std::string_view message) {
    std::string payload;
    append_json_string(payload, message);
    (void)app.emit(site.error_event, payload);
}

// Waits for the redirect on `port`.
Waited wait_for_redirect(BoundCallbackPort& port, const CallbackSite& site, const AwaitedState& awaited,
                         SteadyClock::time_point deadline) {
    std::vector<Incoming> open;
    const auto drop_open = [&open] {
        for (const auto& c : open) ::close(c.fd);
        open.clear();
    };
    std::vector<pollfd> fds;
    while (true) {
        const auto now = SteadyClock::now();
        if (now >= deadline) {
            drop_open();
            log_line(site, "listener timed out");
            return GaveUp{fmt::format("No answer came from {} in time. Try connecting again.", site.service)};
        }
        // A connection whose read limit has passed is judged by what it has sent.
        for (auto it = open.begin(); it != open.end();) {
            if (now < it->read_deadline) {
                ++it;
                continue;
            }
            Incoming request = std::move(*it);
            it = open.erase(it);
            if (is_redirect(request, site, awaited)) {
                drop_open();
                return request;
            }
        }

        auto until = deadline;
        fds.clear();
        fds.push_back({port.stop().wake_fd(), POLLIN, 0});
        fds.push_back({open.size() < kMaxOpenConnections ? port.listen_fd() : -1, POLLIN, 0});
        for (const auto& c : open) {
            fds.push_back({c.fd, POLLIN, 0});
            until = std::min(until, c.read_deadline);
        }
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - now).count();
        const int ready = ::poll(fds.data(), fds.size(), static_cast<int>(std::clamp<long long>(left, 0, 60'000)));
        if (ready < 0) {
            if (errno == EINTR) continue;
            drop_open();
            return accept_failed(site);
        }
        if (fds[0].revents != 0) {  // a new authorisation takes the port over
            drop_open();
            return Stopped{};
        }

        // Read what has arrived; a request is judged as soon as its head is whole or its sender
        // has finished.
        for (std::size_t i = 0; i < open.size(); ++i) {
            if (fds[i + 2].revents == 0) continue;
            Incoming& c = open[i];
            char buf[4096];
            const ssize_t n = ::recv(c.fd, buf, std::min(sizeof buf, kRequestHeadBytes - c.head.size()), MSG_DONTWAIT);
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) continue;
            if (n < 0) {
                ::close(std::exchange(c.fd, -1));
                continue;
            }
            c.head.append(buf, static_cast<std::size_t>(n));
            if (n > 0 && !head_complete(c.head)) continue;
            Incoming request = std::move(c);
            c.fd = -1;
            if (is_redirect(request, site, awaited)) {
                std::erase_if(open, [](const Incoming& o) { return o.fd < 0; });
                drop_open();
                return request;
            }
        }
        std::erase_if(open, [](const Incoming& o) { return o.fd < 0; });

        if (fds[1].revents != 0) {
            const int fd = ::accept4(port.listen_fd(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (fd >= 0) {
                open.push_back({fd, {}, std::min(deadline, SteadyClock::now() + kRequestReadLimit)});
            } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR && errno != ECONNABORTED) {
                drop_open();
                return accept_failed(site);
            }
        }
    }
}

}  // namespace

void serve_callback(BoundCallbackPort port, const CallbackSite& site, std::chrono::milliseconds wait,
                    const ipc::AppHandle& app, const AwaitedState& awaited, RedeemCallback redeem) {
    auto waited = wait_for_redirect(port, site, awaited, SteadyClock::now() + wait);
    // The one redirect, or none: either way nobody else is heard from now on.
    port.release();
    if (const auto* gave_up = std::get_if<GaveUp>(&waited)) {
        // The page's card would otherwise wait for an answer that can no longer come.
        emit_error(app, site, gave_up->message);
        return;
    }
    auto* redirect = std::get_if<Incoming>(&waited);
    if (!redirect) return;

    const auto outcome = redeem(redirect->head);
    answer_and_close(redirect->fd, outcome ? 200 : 400, "text/html; charset=utf-8",
                     outcome ? site.success_page() : site.failure_page(outcome.error()));
    if (outcome)
        (void)app.emit(site.success_event, *outcome);
    else
        emit_error(app, site, outcome.error());
}

}  // namespace vantrel::oauth
