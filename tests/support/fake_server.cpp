/*
 * Runs a small HTTP server on loopback sockets that replays scripted replies to a client under
 * test. One thread accepts connections and gives each its own thread, which parses one request,
 * records it, picks a reply from the routes, the fallback or a 404, and writes it out step by
 * step. `mutex_` guards the routes, the recorded requests, the open sockets, the connection
 * threads and the gates being waited on; it is not held while a handler runs or a socket is read
 * or written. The destructor relies on that: it sets `stopping_`, wakes whatever blocks, and then
 * joins the acceptor before the connection threads.
 */
#include "fake_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>

namespace vantrel::testsupport {
namespace {

// Sizes are compared first, since a string_view need not end in a null byte and strncasecmp must
// stay within both.
bool same_name(std::string_view a, std::string_view b) {
    return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// A few phrases for replies that leave theirs out; the client under test has its own table.
std::string_view standard_reason(int status) {
    switch (status) {
        case 200: return "OK";
        case 201: return "Created";
        case 204: return "No Content";
        case 301: return "Moved Permanently";
        case 302: return "Found";
        case 303: return "See Other";
        case 304: return "Not Modified";
        case 307: return "Temporary Redirect";
        case 308: return "Permanent Redirect";
        case 400: return "Bad Request";
        case 401: return "Unauthorized";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 429: return "Too Many Requests";
        case 500: return "Internal Server Error";
        case 503: return "Service Unavailable";
        // An unlisted code gets an empty phrase, so 418 gives the status line "HTTP/1.1 418 " with
        // its space kept.
        default: return "";
    }
}

// send may take only part of the data, so the loop drops what went out and tries the rest.
// MSG_NOSIGNAL turns a client that hung up into a false return; without it SIGPIPE could end the
// whole test process.
bool write_all(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
        if (n <= 0) return false;
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// The size is in hex: "hello" becomes "5\r\nhello\r\n", and 26 bytes start with "1a". Empty data
// would give "0\r\n\r\n", the end of a chunked body, so callers must leave empty data out.
std::string chunk_frame(std::string_view data) {
    char size[32];
    std::snprintf(size, sizeof size, "%zx\r\n", data.size());
    return std::string(size) + std::string(data) + "\r\n";
}

// Collects what arrives on a socket. Nothing is ever removed from the front of `buffer`, so
// offsets taken by the parser stay valid while more is read.
class Reader {
public:
    explicit Reader(int fd) : fd_(fd) {}
    // Reads until `buffer` holds at least `n` bytes.
    bool fill(std::size_t n) {
        char buf[8192];
        while (buffer.size() < n) {
            // Checked before each read, so the buffer can pass the 16 MiB limit by at most one
            // read of 8192 bytes before the request is given up.
            if (buffer.size() > kLimit) return false;
            const ssize_t got = ::recv(fd_, buf, sizeof buf, 0);
            if (got <= 0) return false;
            buffer.append(buf, static_cast<std::size_t>(got));
        }
        return true;
    }
    // Reads until `marker` appears at or after `from`; its position.
    std::size_t until(std::string_view marker, std::size_t from) {
        for (;;) {
            // The search restarts at `from` after every read, so a marker split between two reads
            // is still found.
            if (const auto at = buffer.find(marker, from); at != std::string::npos) return at;
            if (!fill(buffer.size() + 1)) return std::string::npos;
        }
    }
    std::string buffer;

private:
    static constexpr std::size_t kLimit = 16u << 20;
    int fd_;
};

// Fills `out` from one request; false when the connection ends too early, the size limit is passed
// or the request line has fewer than two spaces. `serve` then closes the socket without recording
// or answering anything.
bool read_request(int fd, Request& out) {
    Reader in(fd);
    const std::size_t head_end = in.until("\r\n\r\n", 0);
    if (head_end == std::string::npos) return false;
    const std::string head = in.buffer.substr(0, head_end);
    std::size_t pos = head.find("\r\n");
    const std::string line = head.substr(0, pos);
    // The target lies between the first and the last space: "GET /a?b=1 HTTP/1.1" gives "GET" and
    // "/a?b=1".
    const auto sp1 = line.find(' '), sp2 = line.rfind(' ');
    if (sp1 == std::string::npos || sp2 == sp1) return false;
    out.method = line.substr(0, sp1);
    out.target = line.substr(sp1 + 1, sp2 - sp1 - 1);
    const auto q = out.target.find('?');
    out.path = out.target.substr(0, q);
    out.query = q == std::string::npos ? "" : out.target.substr(q + 1);
    // `pos` stands on the line break before the next field. It is npos from the start when there
    // are no headers, and becomes npos after the last field, because `head` was cut before its
    // final line break.
    while (pos != std::string::npos && pos < head.size()) {
        const std::size_t next = head.find("\r\n", pos + 2);
        const std::string field = head.substr(pos + 2, (next == std::string::npos ? head.size() : next) - pos - 2);
        const auto colon = field.find(':');
        if (colon != std::string::npos) {
            std::string value = field.substr(colon + 1);
            while (!value.empty() && value.front() == ' ') value.erase(0, 1);
            out.headers.emplace_back(field.substr(0, colon), std::move(value));
        }
        pos = next;
    }
    // From here `end` is the offset just past what has been parsed; the 4 skips the blank line
    // after the headers.
    std::size_t end = head_end + 4;
    if (same_name(out.header("Transfer-Encoding"), "chunked")) {
        for (;;) {
            const std::size_t size_end = in.until("\r\n", end);
            if (size_end == std::string::npos) return false;
            // stoul stops at the first character that is not a hex digit, so a chunk extension is
            // ignored: "1a;x=y" reads as 26.
            const std::size_t size = std::stoul(in.buffer.substr(end, size_end - end), nullptr, 16);
            end = size_end + 2;
            if (size == 0) {
                const std::size_t trailer_end = in.until("\r\n", end);
                if (trailer_end == std::string::npos) return false;
                end = trailer_end + 2;
                break;
            }
            // The extra 2 covers the line break that follows the chunk's data, which is not part
            // of the body.
            if (!in.fill(end + size + 2)) return false;
            out.body += in.buffer.substr(end, size);
            end += size + 2;
        }
    } else if (const std::string length = out.header("Content-Length"); !length.empty()) {
        const std::size_t n = std::stoul(length);
        if (!in.fill(end + n)) return false;
        out.body = in.buffer.substr(end, n);
        end += n;
    }
    // Cut at `end`, so bytes that arrived after this request stay out of `raw`.
    out.raw = in.buffer.substr(0, end);
    return true;
}

int hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A '%' without two hex digits after it is copied as it stands: "a%2Bb+c%" becomes "a+b c%".
std::string decode(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '+') out.push_back(' ');
        else if (s[i] == '%' && i + 2 < s.size() && hex(s[i + 1]) >= 0 && hex(s[i + 2]) >= 0) {
            out.push_back(static_cast<char>(hex(s[i + 1]) * 16 + hex(s[i + 2])));
            i += 2;
        } else out.push_back(s[i]);
    }
    return out;
}

}  // namespace

// ---- Request ------------------------------------------------------------------------------

std::string Request::header(std::string_view name) const {
    // An absent header and one with an empty value both give ""; `has_header` tells them apart.
    for (const auto& [n, v] : headers)
        if (same_name(n, name)) return v;
    return {};
}

bool Request::has_header(std::string_view name) const {
    for (const auto& h : headers)
        if (same_name(h.first, name)) return true;
    return false;
}

// ---- Gate ---------------------------------------------------------------------------------

void Gate::open() {
    {
        // The flag is set under the lock so that a waiter cannot check it, miss the change and
        // then sleep through the notification.
        std::lock_guard lock(mutex_);
        open_ = true;
    }
    cv_.notify_all();
}

bool Gate::is_open() const {
    std::lock_guard lock(mutex_);
    return open_;
}

bool Gate::wait(std::chrono::milliseconds limit) const {
    std::unique_lock lock(mutex_);
    // The predicate makes a gate opened beforehand return at once and ignores spurious wakeups; on
    // timeout its value is the result.
    return cv_.wait_for(lock, limit, [&] { return open_; });
}

// ---- Reply --------------------------------------------------------------------------------

Reply Reply::text(int status, std::string body) {
    Reply r;
    r.status = status;
    r.headers = {{"Content-Type", "text/plain; charset=utf-8"}};
    r.body = std::move(body);
    return r;
}

Reply Reply::json(int status, std::string body) {
    Reply r;
    r.status = status;
    r.headers = {{"Content-Type", "application/json"}};
    r.body = std::move(body);
    return r;
}

Reply Reply::redirect(int status, std::string location) {
    Reply r;
    r.status = status;
    r.headers = {{"Location", std::move(location)}};
    return r;
}

Reply Reply::sse(const std::vector<std::string>& events) {
    Reply r;
    r.headers = {{"Content-Type", "text/event-stream"}, {"Cache-Control", "no-cache"}};
    for (const auto& e : events) r.chunk(e);
    // An empty step still selects chunked transfer, so a stream without events is a chunked body
    // of length zero and not a Content-Length reply.
    if (events.empty()) r.chunk("");
    return r;
}

Reply Reply::ndjson(const std::vector<std::string>& json_values) {
    Reply r;
    r.headers = {{"Content-Type", "application/x-ndjson"}};
    for (const auto& v : json_values) r.chunk(ndjson_line(v));
    if (json_values.empty()) r.chunk("");
    return r;
}

Reply& Reply::header(std::string name, std::string value) {
    headers.emplace_back(std::move(name), std::move(value));
    return *this;
}

// Any step makes the reply chunked; a `body` set as well is then sent as the first chunk.
Reply& Reply::chunk(std::string data) {
    steps.emplace_back(Chunk{std::move(data)});
    return *this;
}

Reply& Reply::wait(std::shared_ptr<Gate> gate) {
    steps.emplace_back(Wait{std::move(gate)});
    return *this;
}

Reply& Reply::close() {
    steps.emplace_back(Close{});
    return *this;
}

Reply& Reply::repeat(std::string data, std::size_t limit) {
    steps.emplace_back(Repeat{std::move(data), limit});
    return *this;
}

Reply& Reply::signal(std::shared_ptr<Gate> gate) {
    steps.emplace_back(Signal{std::move(gate)});
    return *this;
}

// Pieces are split before they are decoded, so an escaped '&' or '=' stays in its value:
// "a=1&b=x%26y&a=2" gives a="2" and b="x&y".
std::map<std::string, std::string> parse_form(const std::string& body) {
    std::map<std::string, std::string> out;
    std::size_t start = 0;
    while (start <= body.size()) {
        const auto amp = body.find('&', start);
        const std::string piece = body.substr(start, amp == std::string::npos ? std::string::npos : amp - start);
        const auto eq = piece.find('=');
        if (eq != std::string::npos) out[decode(piece.substr(0, eq))] = decode(piece.substr(eq + 1));
        if (amp == std::string::npos) break;
        start = amp + 1;
    }
    return out;
}

// With event "x", "a\nb" becomes "event: x\ndata: a\ndata: b\n\n". Empty data still yields one
// empty data line.
std::string sse_event(std::string_view data, std::string_view event) {
    std::string out;
    if (!event.empty()) out += "event: " + std::string(event) + "\n";
    std::size_t start = 0;
    for (;;) {
        const auto nl = data.find('\n', start);
        out += "data: " + std::string(data.substr(start, nl == std::string_view::npos ? nl : nl - start)) + "\n";
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    return out + "\n";
}

std::string ndjson_line(std::string_view json_value) { return std::string(json_value) + "\n"; }

// ---- FakeServer ---------------------------------------------------------------------------

FakeServer::FakeServer() : FakeServer(nullptr) {}

FakeServer::FakeServer(Handler fallback) : fallback_(std::move(fallback)) {
    listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listen_fd_ < 0) throw std::runtime_error("fake server: socket");
    // The port stays zero, so the system picks a free one, which getsockname reads back below.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listen_fd_, 64) != 0)
        throw std::runtime_error("fake server: bind/listen");
    socklen_t len = sizeof addr;
    ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    // Started last, once the socket listens and `port_` is set, so a client can connect as soon as
    // the constructor returns.
    acceptor_ = std::thread([this] { accept_loop(); });
}

FakeServer::~FakeServer() {
    std::vector<std::thread> connections;
    {
        // Opening the gates frees threads paused in a reply, and shutting the sockets frees those
        // blocked in recv or send. Both must happen before the joins, which would otherwise wait
        // on them.
        std::lock_guard lock(mutex_);
        stopping_ = true;
        for (const auto& g : waiting_) g->open();
        for (int fd : open_fds_) ::shutdown(fd, SHUT_RDWR);
    }
    ::shutdown(listen_fd_, SHUT_RDWR);
    // Only the acceptor adds to `connections_`, so after this join the list is final.
    acceptor_.join();
    ::close(listen_fd_);
    {
        std::lock_guard lock(mutex_);
        connections.swap(connections_);
    }
    // Joined without the lock, because each `serve` takes it once more before it ends.
    for (auto& t : connections) t.join();
}

void FakeServer::on(std::string method, std::string path, Reply reply) {
    on(std::move(method), std::move(path), [reply = std::move(reply)](const Request&) { return reply; });
}

void FakeServer::on(std::string method, std::string path, Handler handler) {
    std::lock_guard lock(mutex_);
    routes_[{std::move(method), std::move(path)}] = std::move(handler);
}

std::string FakeServer::base_url() const { return "http://127.0.0.1:" + std::to_string(port_); }

std::string FakeServer::url(std::string_view path) const { return base_url() + std::string(path); }

std::vector<Request> FakeServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

bool FakeServer::wait_for_requests(std::size_t count, std::chrono::milliseconds limit) const {
    std::unique_lock lock(mutex_);
    // Counts requests since the server started, not since this call. A request is recorded before
    // it is answered, so its reply may still be on its way.
    return received_.wait_for(lock, limit, [&] { return requests_.size() >= count; });
}

void FakeServer::accept_loop() {
    for (;;) {
        const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
        // Taken only after accept4 returns, so a blocked accept holds up nobody. Checking
        // `stopping_` and registering the socket under one lock means a late connection is either
        // closed here or found by the destructor.
        std::lock_guard lock(mutex_);
        if (stopping_) {
            if (fd >= 0) ::close(fd);
            return;
        }
        if (fd < 0) continue;
        open_fds_.insert(fd);
        connections_.emplace_back([this, fd] { serve(fd); });
    }
}

// The handler is copied out and called without the lock, so it may call `on` or `requests` itself,
// and a slow one does not stall other connections.
Reply FakeServer::answer(const Request& request) {
    Handler handler;
    {
        std::lock_guard lock(mutex_);
        if (auto it = routes_.find({request.method, request.path}); it != routes_.end()) handler = it->second;
    }
    if (handler) return handler(request);
    if (fallback_) return fallback_(request);
    return Reply::text(404, "no route");
}

void FakeServer::serve(int fd) {
    Request request;
    if (read_request(fd, request)) {
        {
            std::lock_guard lock(mutex_);
            requests_.push_back(request);
        }
        received_.notify_all();
        const Reply reply = answer(request);
        const bool chunked = !reply.steps.empty();
        // These statuses carry no body, so neither a Content-Length nor `body` is sent for them.
        const bool bodyless = reply.status == 204 || reply.status == 304 || (reply.status >= 100 && reply.status < 200);
        std::string reason = reply.reason.empty() ? std::string(standard_reason(reply.status)) : reply.reason;
        std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " " + reason + "\r\n";
        for (const auto& [n, v] : reply.headers) head += n + ": " + v + "\r\n";
        if (chunked) head += "Transfer-Encoding: chunked\r\n";
        else if (!bodyless) head += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
        head += "Connection: close\r\n\r\n";
        bool ok = write_all(fd, head);
        // A HEAD request still gets the Content-Length of the body it would have had, but not the
        // body.
        if (ok && !chunked && !bodyless && request.method != "HEAD") ok = write_all(fd, reply.body);
        if (chunked) {
            if (ok && !reply.body.empty()) ok = write_all(fd, chunk_frame(reply.body));
            bool closed = false;
            for (const auto& step : reply.steps) {
                if (!ok) break;
                if (const auto* c = std::get_if<Reply::Chunk>(&step)) {
                    if (!c->data.empty()) ok = write_all(fd, chunk_frame(c->data));
                } else if (const auto* w = std::get_if<Reply::Wait>(&step)) {
                    {
                        // Under one lock, either this thread sees `stopping_` and opens the gate
                        // itself, or the destructor finds the gate in `waiting_`. Without that,
                        // shutdown could sit out the full wait.
                        std::lock_guard lock(mutex_);
                        if (stopping_) w->gate->open();
                        waiting_.push_back(w->gate);
                    }
                    // The result is ignored: if the gate stays shut past the limit, the reply goes
                    // on with its next step.
                    w->gate->wait();
                } else if (const auto* s = std::get_if<Reply::Signal>(&step)) {
                    s->gate->open();
                } else if (const auto* r = std::get_if<Reply::Repeat>(&step)) {
                    // Shutting the server down shuts the socket, which ends the loop too.
                    const std::string frame = chunk_frame(r->data);
                    // The limit is tested before each chunk and counts data bytes only, so 3 bytes
                    // with a limit of 10 go out four times, 12 bytes in all. Empty data is
                    // skipped, as it would never advance `sent`.
                    for (std::size_t sent = 0; ok && !r->data.empty() && sent < r->limit; sent += r->data.size())
                        ok = write_all(fd, frame);
                } else {
                    closed = true;
                    break;
                }
            }
            // The zero-size chunk marks a complete body. It is held back after a `Close` step so
            // that the client sees the body break off.
            if (ok && !closed) write_all(fd, "0\r\n\r\n");
        }
    }
    {
        // Erased before the descriptor is closed: once closed, its number can be given to a new
        // connection, whose entry would then be the one removed.
        std::lock_guard lock(mutex_);
        open_fds_.erase(fd);
    }
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
}

}  // namespace vantrel::testsupport
