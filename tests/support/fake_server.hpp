#pragma once
// A scripted HTTP/1.1 server on 127.0.0.1 for tests of code that talks to outside services.
//
//   FakeServer server;
//   server.on("POST", "/v1/messages", Reply::json(200, R"({"id":"m1"})"));
//   server.on("GET", "/feed", [](const Request& r) { return Reply::text(200, r.query); });
//   ... point the code under test at server.url("/v1/messages") ...
//   server.requests()  // every request as received, in order
//
// A reply is a status line, headers and body steps: whole bodies go out with a Content-Length;
// `chunk()` switches to chunked transfer, `wait()` pauses until the test opens a Gate, `repeat()`
// sends the same chunk until the client hangs up (a body without end), and `close()` drops the
// connection on the spot (a body that breaks off). Each connection carries
// one request and is closed after its reply. Unscripted requests get 404 "no route".

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

namespace vantrel::testsupport {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct Request {
    std::string raw;     // request line, headers and body exactly as received
    std::string method;  // "GET"
    std::string target;  // "/path?query"
    std::string path;    // "/path"
    std::string query;   // "query" (no '?')
    HeaderList headers;  // in order, as sent
    std::string body;    // de-chunked when sent chunked

    // The first header called `name`, compared without regard to case; "" when absent.
    std::string header(std::string_view name) const;
    bool has_header(std::string_view name) const;
};

// A one-way signal from the test to the server (or back): `wait` returns once `open` has been
// called, or false after `limit` so that a test whose client never signals fails instead of hanging.
class Gate {
public:
    void open();
    bool is_open() const;
    bool wait(std::chrono::milliseconds limit = std::chrono::seconds(10)) const;

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable cv_;
    bool open_ = false;
};

struct Reply {
    int status = 200;
    std::string reason;  // empty: the standard phrase ("" for a code without one)
    HeaderList headers;
    std::string body;    // sent whole with a Content-Length, unless steps follow

    static Reply text(int status, std::string body);
    static Reply json(int status, std::string body);
    // A redirect to `location` with an empty body.
    static Reply redirect(int status, std::string location);
    // A text/event-stream of the given events (see `sse_event`), sent as one chunk each.
    static Reply sse(const std::vector<std::string>& events);
    // An application/x-ndjson stream, one chunk per line (see `ndjson_line`).
    static Reply ndjson(const std::vector<std::string>& json_values);

    Reply& header(std::string name, std::string value);
    // Switches to chunked transfer; `data` becomes one chunk, written at once.
    Reply& chunk(std::string data);
    // Pauses the body until `gate` opens (Gate::wait's limit applies).
    Reply& wait(std::shared_ptr<Gate> gate);
    // Drops the connection here, without ending the body.
    Reply& close();
    // Sends `data` as one chunk after another until the client hangs up; a client that never does
    // gets a body that ends after `limit` bytes, so that a test fails rather than hangs.
    Reply& repeat(std::string data, std::size_t limit = std::size_t{256} << 20);
    // Opens `gate` once everything before this step has been written.
    Reply& signal(std::shared_ptr<Gate> gate);

    struct Chunk { std::string data; };
    struct Wait { std::shared_ptr<Gate> gate; };
    struct Signal { std::shared_ptr<Gate> gate; };
    struct Close {};
    struct Repeat { std::string data; std::size_t limit; };
    std::vector<std::variant<Chunk, Wait, Signal, Close, Repeat>> steps;
};

// "event: NAME\ndata: LINE\n...\n\n" (the event line only when `event` is given; one data line
// per line of `data`).
std::string sse_event(std::string_view data, std::string_view event = {});
// The value and a line feed.
std::string ndjson_line(std::string_view json_value);

// The pairs of an application/x-www-form-urlencoded body or a query, decoded ('+' as a space, %XX
// as its byte); the last of a repeated key wins and a pair without '=' is left out.
std::map<std::string, std::string> parse_form(const std::string& body);

class FakeServer {
public:
    using Handler = std::function<Reply(const Request&)>;

    FakeServer();
    // Every request is answered by `fallback` unless a route matches first.
    explicit FakeServer(Handler fallback);
    ~FakeServer();
    FakeServer(const FakeServer&) = delete;
    FakeServer& operator=(const FakeServer&) = delete;

    // Routes by method and path (query ignored). A later `on` for the same pair replaces it.
    void on(std::string method, std::string path, Reply reply);
    void on(std::string method, std::string path, Handler handler);

    int port() const { return port_; }
    std::string base_url() const;                // "http://127.0.0.1:PORT"
    std::string url(std::string_view path) const;  // base_url() + path

    std::vector<Request> requests() const;
    // Waits until `count` requests have been received; false after `limit`.
    bool wait_for_requests(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(10)) const;

private:
    void accept_loop();
    void serve(int fd);
    Reply answer(const Request& request);

    Handler fallback_;
    int listen_fd_ = -1;
    int port_ = 0;
    std::thread acceptor_;

    mutable std::mutex mutex_;
    mutable std::condition_variable received_;
    bool stopping_ = false;
    std::map<std::pair<std::string, std::string>, Handler> routes_;
    std::vector<Request> requests_;
    std::set<int> open_fds_;
    std::vector<std::thread> connections_;
    std::vector<std::shared_ptr<Gate>> waiting_;  // opened on shutdown so no connection hangs
};

}  // namespace vantrel::testsupport
