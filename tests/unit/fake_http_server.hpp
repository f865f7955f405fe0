#pragma once

// A scripted HTTP/1.1 server on 127.0.0.1 for tests: it records each request as received (raw
// bytes, request line, headers in order, body) and answers with what the test's handler returns.
// One request per connection; every answer closes the connection.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace vantrel::httptest {

struct ReceivedRequest {
    std::string raw;
    std::string method;
    std::string target;
    std::vector<std::pair<std::string, std::string>> headers;  // as sent, in order
    std::string body;

    // The value of the first header named `name` (case-insensitive), or "" with `found` false.
    std::string header(std::string_view name, bool* found = nullptr) const {
        for (const auto& [n, v] : headers) {
            if (n.size() == name.size() && strncasecmp(n.c_str(), name.data(), n.size()) == 0) {
                if (found) *found = true;
                return v;
            }
        }
        if (found) *found = false;
        return {};
    }
    bool has_header(std::string_view name) const {
        bool found = false;
        header(name, &found);
        return found;
    }
};

struct Answer {
    int status = 200;
    std::string reason = "OK";
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
};

class FakeHttpServer {
public:
    using Handler = std::function<Answer(const ReceivedRequest&)>;

    explicit FakeHttpServer(Handler handler) : handler_(std::move(handler)) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        if (fd_ < 0) throw std::runtime_error("socket");
        int one = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd_, 16) != 0)
            throw std::runtime_error("bind/listen");
        socklen_t len = sizeof addr;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~FakeHttpServer() {
        stopping_ = true;
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
        thread_.join();
    }
    FakeHttpServer(const FakeHttpServer&) = delete;
    FakeHttpServer& operator=(const FakeHttpServer&) = delete;

    int port() const { return port_; }
    std::string base_url() const { return "http://127.0.0.1:" + std::to_string(port_); }

    std::vector<ReceivedRequest> requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }

private:
    void serve() {
        while (!stopping_) {
            const int client = ::accept(fd_, nullptr, nullptr);
            if (client < 0) {
                if (stopping_) return;
                continue;
            }
            ReceivedRequest request;
            if (read_request(client, request)) {
                {
                    std::lock_guard lock(mutex_);
                    requests_.push_back(request);
                }
                write_all(client, render(handler_(request)));
            }
            ::close(client);
        }
    }

    static bool read_request(int fd, ReceivedRequest& out) {
        std::string data;
        char buf[4096];
        std::size_t head_end = std::string::npos;
        while (head_end == std::string::npos) {
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) return false;
            data.append(buf, static_cast<std::size_t>(n));
            head_end = data.find("\r\n\r\n");
        }
        const std::string head = data.substr(0, head_end);
        std::size_t pos = head.find("\r\n");
        const std::string line = head.substr(0, pos);
        const auto sp1 = line.find(' '), sp2 = line.rfind(' ');
        out.method = line.substr(0, sp1);
        out.target = line.substr(sp1 + 1, sp2 - sp1 - 1);
        std::size_t content_length = 0;
        while (pos != std::string::npos && pos < head.size()) {
            const std::size_t next = head.find("\r\n", pos + 2);
            const std::string field = head.substr(pos + 2, (next == std::string::npos ? head.size() : next) - pos - 2);
            const auto colon = field.find(':');
            std::string name = field.substr(0, colon), value = field.substr(colon + 1);
            while (!value.empty() && value.front() == ' ') value.erase(0, 1);
            if (strcasecmp(name.c_str(), "Content-Length") == 0) content_length = std::stoul(value);
            out.headers.emplace_back(std::move(name), std::move(value));
            pos = next;
        }
        while (data.size() < head_end + 4 + content_length) {
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) return false;
            data.append(buf, static_cast<std::size_t>(n));
        }
        out.body = data.substr(head_end + 4, content_length);
        out.raw = data.substr(0, head_end + 4 + content_length);
        return true;
    }

    static std::string render(const Answer& a) {
        std::string out = "HTTP/1.1 " + std::to_string(a.status) + (a.reason.empty() ? "" : " " + a.reason) + "\r\n";
        for (const auto& [n, v] : a.headers) out += n + ": " + v + "\r\n";
        if (a.status != 204 && a.status != 304) out += "Content-Length: " + std::to_string(a.body.size()) + "\r\n";
        out += "Connection: close\r\n\r\n";
        if (a.status != 204 && a.status != 304) out += a.body;
        return out;
    }

    static void write_all(int fd, const std::string& data) {
        std::size_t sent = 0;
        while (sent < data.size()) {
            const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return;
            sent += static_cast<std::size_t>(n);
        }
    }

    Handler handler_;
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<ReceivedRequest> requests_;
};

}  // namespace vantrel::httptest
