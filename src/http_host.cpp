#include <utility>  // Boost 1.74 Asio under GCC 12 needs it first

#include "http_host.hpp"
#include "hex.hpp"

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <nlohmann/json.hpp>
#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <future>
#include <map>
#include <mutex>
#include <thread>

#include <sys/socket.h>

#include "app_config.hpp"
#include "asset_server.hpp"
#include "ipc/args.hpp"
#include "ipc/reply.hpp"

namespace vantrel::ipc {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

constexpr std::string_view kCookie = "vantrel_token";

std::string random_token() {
    unsigned char bytes[32];
    if (RAND_bytes(bytes, sizeof bytes) != 1) throw std::runtime_error("no random source");
    return hex_lower(bytes);
}

bool same_secret(std::string_view a, std::string_view b) {
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string query_value(std::string_view target, std::string_view key) {
    const auto q = target.find('?');
    if (q == std::string_view::npos) return {};
    std::string_view query = target.substr(q + 1);
    while (!query.empty()) {
        const auto amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        if (pair.size() > key.size() && pair.starts_with(key) && pair[key.size()] == '=')
            return std::string(pair.substr(key.size() + 1));
        if (amp == std::string_view::npos) break;
        query.remove_prefix(amp + 1);
    }
    return {};
}

std::string cookie_value(std::string_view header, std::string_view name) {
    while (!header.empty()) {
        const auto semi = header.find(';');
        std::string_view part = header.substr(0, semi);
        while (part.starts_with(' ')) part.remove_prefix(1);
        if (part.size() > name.size() && part.starts_with(name) && part[name.size()] == '=')
            return std::string(part.substr(name.size() + 1));
        if (semi == std::string_view::npos) break;
        header.remove_prefix(semi + 1);
    }
    return {};
}

// Whether a command request comes from our own page. A page on another
// loopback port is the same site to a browser and sends the token cookie
// along, so the cookie alone proves nothing: the Origin must be ours, and the
// body must be declared JSON, which no other origin can send without a
// preflight (and preflights are refused).
bool from_own_page(const http::request<http::string_body>& req, const std::string& port_text) {
    const std::string origin(req[http::field::origin]);
    if (origin != "http://127.0.0.1:" + port_text && origin != "http://localhost:" + port_text) return false;
    std::string type(req[http::field::content_type]);
    type = type.substr(0, type.find(';'));
    while (type.ends_with(' ')) type.pop_back();
    return beast::iequals(type, "application/json");
}

// A page in a browser, known by the id its bridge sends with every call.
class HttpPage final : public PageConnection {
public:
    std::string_view window_label() const override { return config::kMainWindow.label; }
    bool local_origin() const override { return true; }

    void deliver(std::uint32_t handler, std::string_view event, std::uint32_t event_id,
                 std::string_view payload_json) override {
        std::string data = "{\"handler\":" + std::to_string(handler) + ",\"event\":" +
                           nlohmann::json(std::string(event)).dump() + ",\"id\":" + std::to_string(event_id) +
                           ",\"payload\":" + std::string(payload_json) + "}";
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(data));
        ready_.notify_all();
    }

    // Waits for the next event; empty when `closed` was set.
    std::optional<std::string> next(const std::atomic<bool>& closed) {
        std::unique_lock lock(mutex_);
        ready_.wait_for(lock, std::chrono::seconds(15), [&] { return !queue_.empty() || closed; });
        if (queue_.empty()) return std::nullopt;
        std::string data = std::move(queue_.front());
        queue_.pop_front();
        return data;
    }

    void wake() { ready_.notify_all(); }

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::string> queue_;
};

}  // namespace

struct HttpHost::Impl {
    IpcBridge& bridge;
    asio::io_context io;
    tcp::acceptor acceptor{io};
    std::string token = random_token();
    std::atomic<bool> stopping{false};
    std::thread accept_thread;
    std::mutex pages_mutex;
    std::map<std::string, std::shared_ptr<HttpPage>> pages;

    explicit Impl(IpcBridge& b) : bridge(b) {
        acceptor.open(tcp::v4());
        acceptor.set_option(tcp::acceptor::reuse_address(true));
        acceptor.bind(tcp::endpoint(asio::ip::make_address_v4("127.0.0.1"), 0));
        acceptor.listen();
        accept_thread = std::thread([this] { accept_loop(); });
    }

    ~Impl() {
        stopping = true;
        beast::error_code ec;
        // A blocked accept() only returns once the socket is shut down.
        ::shutdown(acceptor.native_handle(), SHUT_RDWR);
        acceptor.close(ec);
        if (accept_thread.joinable()) accept_thread.join();
        std::lock_guard lock(pages_mutex);
        for (auto& [_, page] : pages) page->wake();
    }

    std::uint16_t port() const { return acceptor.local_endpoint().port(); }

    void accept_loop() {
        while (!stopping) {
            tcp::socket socket(io);
            beast::error_code ec;
            acceptor.accept(socket, ec);
            if (ec) {
                if (stopping) return;
                continue;
            }
            std::thread([this, s = std::move(socket)]() mutable { serve(std::move(s)); }).detach();
        }
    }

    std::shared_ptr<HttpPage> page_for(const std::string& id) {
        std::lock_guard lock(pages_mutex);
        auto& page = pages[id];
        if (!page) page = std::make_shared<HttpPage>();
        return page;
    }

    void drop_page(const std::string& id) {
        std::shared_ptr<HttpPage> page;
        {
            std::lock_guard lock(pages_mutex);
            const auto it = pages.find(id);
            if (it == pages.end()) return;
            page = it->second;
            pages.erase(it);
        }
        bridge.forget_page(page.get());
    }

    template <class Body>
    static void finish(http::response<Body>& res, bool keep_alive) {
        res.set(http::field::cache_control, "no-store");
        res.keep_alive(keep_alive);
        res.prepare_payload();
    }

    void serve(tcp::socket socket) {
        beast::flat_buffer buffer;
        beast::error_code ec;
        for (;;) {
            http::request_parser<http::string_body> parser;
            parser.body_limit(64 * 1024 * 1024);
            http::read(socket, buffer, parser, ec);
            if (ec) return;
            auto req = parser.release();
            const bool keep = req.keep_alive();
            if (!handle(socket, req)) return;
            if (!keep) break;
        }
        socket.shutdown(tcp::socket::shutdown_both, ec);
    }

    // Answers one request; false when the connection is done (an event stream).
    bool handle(tcp::socket& socket, http::request<http::string_body>& req) {
        beast::error_code ec;
        const std::string target(req.target());
        const std::string path = target.substr(0, target.find('?'));
        auto simple = [&](http::status status, std::string body, std::string type = "text/plain") {
            http::response<http::string_body> res{status, req.version()};
            res.set(http::field::content_type, type);
            res.body() = std::move(body);
            finish(res, req.keep_alive());
            http::write(socket, res, ec);
            return !ec;
        };

        // Only this machine's own name for us: no other site's pages by a DNS trick.
        const std::string host(req[http::field::host]);
        const std::string port_text = std::to_string(port());
        if (host != "127.0.0.1:" + port_text && host != "localhost:" + port_text)
            return simple(http::status::forbidden, "forbidden");

        if (const std::string offered = query_value(target, "vt"); !offered.empty() && req.method() == http::verb::get) {
            if (!same_secret(offered, token)) return simple(http::status::forbidden, "forbidden");
            http::response<http::string_body> res{http::status::found, req.version()};
            res.set(http::field::set_cookie, std::string(kCookie) + "=" + token + "; Path=/; HttpOnly; SameSite=Strict");
            res.set(http::field::location, path.empty() ? "/" : path);
            finish(res, req.keep_alive());
            http::write(socket, res, ec);
            return !ec;
        }
        if (!same_secret(cookie_value(std::string(req[http::field::cookie]), kCookie), token))
            return simple(http::status::forbidden, "forbidden");

        if (path == "/ipc/invoke" && req.method() == http::verb::post) {
            if (!from_own_page(req, port_text)) return simple(http::status::forbidden, "forbidden");
            return invoke(socket, req);
        }
        if (path == "/ipc/events" && req.method() == http::verb::get) {
            stream_events(socket, req, query_value(target, "page"));
            return false;
        }
        if (req.method() != http::verb::get && req.method() != http::verb::head)
            return simple(http::status::method_not_allowed, "method not allowed");

        auto asset = assets::serve_asset(path);
        if (!asset) return simple(http::status::not_found, "not found");
        http::response<http::string_body> res{http::status::ok, req.version()};
        res.set(http::field::content_type, asset->mime);
        if (asset->content_security_policy)
            res.set("Content-Security-Policy", *asset->content_security_policy);
        res.body() = std::move(asset->body);
        finish(res, req.keep_alive());
        if (req.method() == http::verb::head) {
            http::response_serializer<http::string_body> sr{res};
            http::write_header(socket, sr, ec);
        } else {
            http::write(socket, res, ec);
        }
        return !ec;
    }

    bool invoke(tcp::socket& socket, http::request<http::string_body>& req) {
        beast::error_code ec;
        auto message = ipc::parse_call_envelope(req.body(), /*objects_only=*/true);
        std::promise<std::pair<bool, std::string>> answer;
        auto answered = answer.get_future();
        if (!message) {
            answer.set_value({false, message.error().too_deep ? ipc::too_deep_call_text() : "invalid invoke message"});
        } else {
            const std::string page_id(req["X-Vantrel-Page"]);
            auto once = std::make_shared<std::once_flag>();
            bridge.handle(page_for(page_id.empty() ? "default" : page_id), message->cmd, std::move(message->args_json),
                          [&answer, once](bool ok, std::string text) {
                              std::call_once(*once, [&] { answer.set_value({ok, std::move(text)}); });
                          });
        }
        auto [ok, text] = answered.get();
        http::response<http::string_body> res{ok ? http::status::ok : http::status::bad_request, req.version()};
        res.set(http::field::content_type, "application/json");
        if (ok) {
            res.body() = std::move(text);
        } else {
            // An error text may carry broken UTF-8 (a file's bytes, say): it is
            // replaced, never thrown over.
            res.body() = "{\"error\":";
            append_json_string(res.body(), text);
            res.body() += '}';
        }
        finish(res, req.keep_alive());
        http::write(socket, res, ec);
        return !ec;
    }

    void stream_events(tcp::socket& socket, http::request<http::string_body>& req, const std::string& page_id) {
        beast::error_code ec;
        const std::string id = page_id.empty() ? "default" : page_id;
        auto page = page_for(id);
        http::response<http::empty_body> res{http::status::ok, req.version()};
        res.set(http::field::content_type, "text/event-stream");
        res.set(http::field::cache_control, "no-store");
        res.chunked(false);
        res.keep_alive(false);
        http::response_serializer<http::empty_body> sr{res};
        http::write_header(socket, sr, ec);
        if (ec) return drop_page(id);
        asio::write(socket, asio::buffer(std::string_view(": connected\n\n")), ec);
        while (!ec && !stopping) {
            if (auto data = page->next(stopping)) {
                asio::write(socket, asio::buffer("data: " + *data + "\n\n"), ec);
            } else {
                asio::write(socket, asio::buffer(std::string_view(": keep-alive\n\n")), ec);  // finds closed peers
            }
        }
        drop_page(id);
    }
};

HttpHost::HttpHost(IpcBridge& bridge) : impl_(std::make_unique<Impl>(bridge)) {}
HttpHost::~HttpHost() = default;
std::uint16_t HttpHost::port() const { return impl_->port(); }
const std::string& HttpHost::token() const { return impl_->token; }
std::string HttpHost::entry_url() const {
    return "http://127.0.0.1:" + std::to_string(port()) + "/?vt=" + impl_->token;
}

}  // namespace vantrel::ipc
