// The HTTP client on libcurl. Each hop of a request is one transfer on a pooled easy handle
// (which keeps its connections open for the next call); redirects are followed here rather than by
// libcurl, so that the credentials stay with the origin they were meant for.

#include <curl/curl.h>
#include <strings.h>

#include <array>
#include <cerrno>
#include <memory>
#include <mutex>

#include <fmt/format.h>

#include "net/curl_library.hpp"
#include "net/http_client.hpp"

namespace vantrel::net {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr std::size_t kMaxHeaderBytes = 256 * 1024;

bool equals_nocase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// Whole seconds are written as seconds and the rest in milliseconds: 1000 gives "1 second", 30000
// "30 seconds" and 1500 "1500 milliseconds".
std::string duration_text(milliseconds d) {
    if (d.count() % 1000 == 0) {
        const auto s = d.count() / 1000;
        return fmt::format("{} second{}", s, s == 1 ? "" : "s");
    }
    return fmt::format("{} milliseconds", d.count());
}

std::unexpected<HttpError> fail(HttpErrorKind kind, std::string message) {
    return std::unexpected(HttpError{kind, std::move(message)});
}

bool is_redirect_status(long s) { return s == 301 || s == 302 || s == 303 || s == 307 || s == 308; }

// ---- addresses ----------------------------------------------------------------------------

struct Origin {
    std::string scheme, host, port;
    bool operator==(const Origin&) const = default;
};

// Uses libcurl's own parser, so that an address is judged by the same reading as the one it is
// fetched with. Gives nothing when the address does not parse.
std::optional<Origin> origin_of(const std::string& url) {
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> u(curl_url(), curl_url_cleanup);
    if (!u || curl_url_set(u.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return std::nullopt;
    Origin o;
    const auto part = [&](CURLUPart which, unsigned flags, std::string& into) {
        char* text = nullptr;
        if (curl_url_get(u.get(), which, &text, flags) != CURLUE_OK) return false;
        into = text;
        curl_free(text);
        return true;
    };
    // CURLU_DEFAULT_PORT fills in the scheme's usual port when the address names none, so an https
    // address without a port and one with :443 have the same origin.
    if (!part(CURLUPART_SCHEME, 0, o.scheme) || !part(CURLUPART_HOST, 0, o.host) ||
        !part(CURLUPART_PORT, CURLU_DEFAULT_PORT, o.port))
        return std::nullopt;
    // Host names ignore case, but the comparison of two Origin values does not.
    for (auto& c : o.host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return o;
}

// Run on the first address and again on every redirect target that is to be followed, so that with
// https_only a server cannot lead the request over to plain HTTP.
std::expected<void, HttpError> check_address(const std::string& url, bool https_only) {
    const auto origin = origin_of(url);
    if (!origin) return fail(HttpErrorKind::invalid_request, fmt::format("invalid address: {}", url));
    if (origin->scheme == "https" || (origin->scheme == "http" && !https_only)) return {};
    return fail(HttpErrorKind::invalid_request,
                fmt::format("{}: {}", https_only ? "not an HTTPS address" : "not an HTTP or HTTPS address", url));
}

// A control character in a header would end it early (or be refused by the peer); a name with
// a separator would not be one header. Both are refused before any connection is made.
std::expected<void, HttpError> check_headers(const HeaderList& headers) {
    for (const auto& [name, value] : headers) {
        bool bad_name = name.empty();
        for (unsigned char c : name)
            if (c <= 0x20 || c >= 0x7F || c == ':') bad_name = true;
        if (bad_name) return fail(HttpErrorKind::invalid_request, fmt::format("invalid header name: \"{}\"", name));
        for (unsigned char c : value) {
            if (c < 0x20 || c == 0x7F)
                return fail(HttpErrorKind::invalid_request,
                            fmt::format("invalid value for header {}: control characters are not allowed", name));
        }
    }
    return {};
}

// Tells which headers must stay with their origin: three fixed names, and those the caller lists
// in credential_headers for secrets sent under other names. exchange asks this when a redirect
// changes the origin.
bool is_credential(const HttpRequest& r, std::string_view name) {
    if (equals_nocase(name, "Authorization") || equals_nocase(name, "Proxy-Authorization") ||
        equals_nocase(name, "Cookie"))
        return true;
    for (const auto& c : r.credential_headers)
        if (equals_nocase(c, name)) return true;
    return false;
}

// ---- the process's handles ----------------------------------------------------------------

// Name look-ups and TLS sessions are shared between all handles. Connections are not: libcurl
// does not support sharing them between threads, so each pooled handle keeps its own.
class Share {
public:
    // The lock functions must be set before a handle uses the share, because transfers on several
    // threads then reach the same tables. libcurl keeps the object's address as user data, so the
    // object must not move.
    Share() : share_(curl_share_init()) {
        curl_share_setopt(share_, CURLSHOPT_LOCKFUNC, &Share::lock);
        curl_share_setopt(share_, CURLSHOPT_UNLOCKFUNC, &Share::unlock);
        curl_share_setopt(share_, CURLSHOPT_USERDATA, this);
        curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
        curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
    }
    ~Share() { curl_share_cleanup(share_); }
    CURLSH* get() const { return share_; }

private:
    static void lock(CURL*, curl_lock_data data, curl_lock_access, void* self) {
        // Each kind of shared data has its own mutex while its number is below kLocks. The kind of
        // access is ignored, so readers wait for one another too.
        static_cast<Share*>(self)->mutexes_[static_cast<std::size_t>(data) % kLocks].lock();
    }
    static void unlock(CURL*, curl_lock_data data, void* self) {
        static_cast<Share*>(self)->mutexes_[static_cast<std::size_t>(data) % kLocks].unlock();
    }
    static constexpr std::size_t kLocks = 16;
    CURLSH* share_;
    std::array<std::mutex, kLocks> mutexes_;
};

using EasyHandle = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;

class HandlePool {
public:
    // The caller owns the handle alone until give_back, since two threads must not use one easy
    // handle at once. The handle returned last goes out first, as its connections are the
    // likeliest to be still open. A new one, made outside the lock, can be null.
    EasyHandle take() {
        {
            std::lock_guard lock(mutex_);
            if (!idle_.empty()) {
                EasyHandle h = std::move(idle_.back());
                idle_.pop_back();
                return h;
            }
        }
        return EasyHandle(curl_easy_init(), curl_easy_cleanup);
    }
    void give_back(EasyHandle h) {
        if (!h) return;
        std::lock_guard lock(mutex_);
        // The limit is on idle handles, not on requests in progress: of ten handles returned
        // together eight are kept, and two are closed with their connections.
        if (idle_.size() < kMaxIdle) idle_.push_back(std::move(h));
    }

private:
    static constexpr std::size_t kMaxIdle = 8;
    std::mutex mutex_;
    std::vector<EasyHandle> idle_;
};

// ---- one transfer -------------------------------------------------------------------------

struct Transfer {
    // These fields are the state of one hop, which perform and the libcurl callbacks share through
    // a pointer. A callback can end the transfer only by its return value, so it first sets the
    // flag that tells perform why. Each hop starts with a fresh Transfer, but the deadline is
    // carried over.
    CURL* curl = nullptr;
    const HttpOptions* options = nullptr;
    const StreamHandlers* handlers = nullptr;  // streamed when set
    std::string* buffer = nullptr;             // buffered otherwise
    bool follow = false;                       // a redirect answer is passed over, not delivered
    bool bodyless = false;                     // HEAD: the length announced is not sent

    HttpResponse head;
    std::size_t header_bytes = 0;
    bool head_done = false;
    bool redirect = false;
    // Set when a handler asked to end the transfer. perform treats that as success, unlike the
    // four flags below.
    bool stopped = false;
    bool too_large = false;
    bool headers_too_large = false;
    bool idle_expired = false;
    bool total_expired = false;

    Clock::time_point last_activity = Clock::now();
    std::optional<Clock::time_point> deadline;
    curl_off_t last_down = -1, last_up = -1;

    bool final_response() const { return head_done && !redirect; }
};

std::string trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return std::string(s);
}

// Called once per header line, status lines and the blank line that ends a head included.
std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    const std::string_view line(data, n);
    t.last_activity = Clock::now();
    if (t.head_done) return n;  // trailers of a chunked body
    t.header_bytes += n;
    if (t.header_bytes > kMaxHeaderBytes) {
        t.headers_too_large = true;
        // Returning a different count than was passed in makes libcurl abort the transfer; perform
        // then finds the reason in the flag.
        return 0;
    }
    if (line.starts_with("HTTP/")) {  // a new head (after an interim 1xx one)
        t.head.headers.clear();
        return n;
    }
    if (line == "\r\n" || line == "\n") {
        long status = 0;
        curl_easy_getinfo(t.curl, CURLINFO_RESPONSE_CODE, &status);
        // An interim head such as 103 is not the answer: head_done stays false, and the next
        // status line clears the headers collected so far.
        if (status >= 100 && status < 200) return n;
        t.head.status = status;
        t.head_done = true;
        // Without a Location there is nowhere to go, so such an answer is delivered like any
        // other. The same holds for every redirect status when max_redirects is 0, which leaves
        // follow off.
        t.redirect = t.follow && is_redirect_status(status) && t.head.header("Location").has_value();
        if (t.redirect) return n;
        if (t.handlers) {
            if (t.handlers->on_head && !t.handlers->on_head(t.head)) {
                t.stopped = true;
                return 0;
            }
        } else if (const auto length = t.head.content_length();
                   !t.bodyless && length && *length > t.options->max_body_bytes) {
            // Refused by the announced length, before any of the body is buffered. on_body still
            // counts the bytes, for answers that announce no length.
            t.too_large = true;
            return 0;
        }
        return n;
    }
    const auto colon = line.find(':');
    if (colon != std::string_view::npos && colon > 0)
        t.head.headers.emplace_back(std::string(line.substr(0, colon)), trim(line.substr(colon + 1)));
    return n;
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    t.last_activity = Clock::now();
    if (!t.final_response()) return n;  // the body of a redirect is not wanted
    if (t.handlers) {
        if (t.handlers->on_chunk && n > 0 && !t.handlers->on_chunk(std::string_view(data, n))) {
            t.stopped = true;
            return 0;
        }
        return n;
    }
    // A body of exactly max_body_bytes is accepted: with a limit of 10 and 8 bytes held, a chunk
    // of 2 fits and a chunk of 3 ends the transfer.
    if (t.buffer->size() + n > t.options->max_body_bytes) {
        t.too_large = true;
        return 0;
    }
    t.buffer->append(data, n);
    return n;
}

// Called often while data moves and about once a second while nothing does: where the idle
// and total time-outs are watched.
int on_progress(void* user, curl_off_t, curl_off_t down, curl_off_t, curl_off_t up) {
    auto& t = *static_cast<Transfer*>(user);
    const auto now = Clock::now();
    // The header and body callbacks see only what arrives. Watching both counters makes upload
    // progress count as activity too, so that a long upload is not taken for an idle connection.
    if (down != t.last_down || up != t.last_up) {
        t.last_down = down;
        t.last_up = up;
        t.last_activity = now;
    }
    if (t.deadline && now >= *t.deadline) {
        t.total_expired = true;
        return 1;
    }
    if (t.options->idle_timeout) {
        // Setting up the connection falls under the connect time-out, not the idle one.
        curl_off_t ready = 0;
        curl_easy_getinfo(t.curl, CURLINFO_PRETRANSFER_TIME_T, &ready);
        if (ready == 0) {
            t.last_activity = now;
        } else if (now - t.last_activity >= *t.options->idle_timeout) {
            t.idle_expired = true;
            return 1;
        }
    }
    return 0;
}

HttpErrorKind kind_of(CURLcode rc, CURL* curl) {
    switch (rc) {
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY: return HttpErrorKind::dns;
        case CURLE_COULDNT_CONNECT: {
            long os_errno = 0;
            curl_easy_getinfo(curl, CURLINFO_OS_ERRNO, &os_errno);
            // A refusal means that the connection attempt was turned down, usually because no
            // program listens on that port. It gets its own kind so that callers can tell it from
            // other connection failures.
            return os_errno == ECONNREFUSED ? HttpErrorKind::refused : HttpErrorKind::connect;
        }
        case CURLE_OPERATION_TIMEDOUT: return HttpErrorKind::timeout;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
        case CURLE_SSL_CRL_BADFILE:
        case CURLE_USE_SSL_FAILED: return HttpErrorKind::tls;
        case CURLE_URL_MALFORMAT:
        case CURLE_UNSUPPORTED_PROTOCOL: return HttpErrorKind::invalid_request;
        default: return HttpErrorKind::transport;
    }
}

class CurlHttpClient final : public HttpClient {
public:
    CurlHttpClient() { curl_global_init(CURL_GLOBAL_DEFAULT); }

    // The buffered form: exchange fills the body beside the head, and the two are joined only on
    // success, so an error does not bring part of a body with it.
    std::expected<HttpResponse, HttpError> send(const HttpRequest& request, const HttpOptions& options) override {
        std::string body;
        auto head = exchange(request, options, nullptr, &body);
        if (!head) return std::unexpected(head.error());
        head->head.body = std::move(body);
        return std::move(head->head);
    }

    std::expected<StreamResult, HttpError> stream(const HttpRequest& request, const StreamHandlers& handlers,
                                                  const HttpOptions& options) override {
        return exchange(request, options, &handlers, nullptr);
    }

private:
    // Runs the request and its redirects on one handle. The request is taken by value because a
    // redirect rewrites its address and may change its method, body and headers. On an error after
    // the handle is taken, the handle is closed and does not go back to the pool.
    std::expected<StreamResult, HttpError> exchange(HttpRequest request, const HttpOptions& options,
                                                    const StreamHandlers* handlers, std::string* buffer) {
        if (auto missing = curl_library_error()) return fail(HttpErrorKind::transport, std::move(*missing));
        if (auto ok = check_address(request.url, options.https_only); !ok) return std::unexpected(ok.error());
        if (auto ok = check_headers(request.headers); !ok) return std::unexpected(ok.error());
        EasyHandle handle = pool_.take();
        if (!handle) return fail(HttpErrorKind::invalid_request, "could not create an HTTP client");
        std::optional<Clock::time_point> deadline;
        // Fixed once, before the first hop, so that a chain of redirects shares one limit: with 10
        // seconds in total, a first hop that takes 7 leaves 3 for the rest.
        if (options.total_timeout) deadline = Clock::now() + *options.total_timeout;

        for (int hop = 0;; ++hop) {
            if (buffer) buffer->clear();
            Transfer t;
            t.curl = handle.get();
            t.options = &options;
            t.handlers = handlers;
            t.buffer = buffer;
            t.follow = options.max_redirects > 0;
            t.bodyless = request.method == "HEAD";
            t.deadline = deadline;
            auto outcome = perform(request, options, t);
            if (!outcome) return std::unexpected(outcome.error());  // a failed handle is not reused
            if (!t.redirect) {
                char* url = nullptr;
                curl_easy_getinfo(t.curl, CURLINFO_EFFECTIVE_URL, &url);
                // The text of the effective address belongs to the handle, so it is copied before
                // the handle goes back and another caller can take it.
                t.head.url = url ? url : request.url;
                pool_.give_back(std::move(handle));
                return StreamResult{std::move(t.head), t.stopped};
            }
            // With max_redirects at 2, the redirects from hops 0 and 1 are followed, and one from
            // hop 2 is this error.
            if (hop >= options.max_redirects) return fail(HttpErrorKind::redirect, "too many redirects");
            char* location = nullptr;
            // libcurl has already resolved a relative Location against the current address here.
            // The text belongs to the handle, hence the copy below before the next perform resets
            // it.
            curl_easy_getinfo(t.curl, CURLINFO_REDIRECT_URL, &location);
            if (!location)
                return fail(HttpErrorKind::redirect,
                            fmt::format("redirect to an invalid address: {}", t.head.header("Location").value_or("")));
            const std::string next(location);
            if (auto ok = check_address(next, options.https_only); !ok)
                return fail(HttpErrorKind::redirect, "redirect refused, " + ok.error().message);
            const auto next_origin = origin_of(next);
            if (options.same_origin_redirects && next_origin != origin_of(request.url))
                return fail(HttpErrorKind::redirect,
                            fmt::format("redirect to another origin refused: {}://{}:{}", next_origin->scheme,
                                        next_origin->host, next_origin->port));
            // The comparison is with the hop just made, not with the first address. A removed
            // header stays removed, even when a later hop leads back to the first origin.
            if (next_origin != origin_of(request.url))
                std::erase_if(request.headers, [&](const auto& h) { return is_credential(request, h.first); });
            const long s = t.head.status;
            // A 303 turns methods other than GET and HEAD into GET, and a 301 or 302 does so for
            // POST alone. Otherwise method and body are repeated, as for a 307, or for a 301 on a
            // PUT. The content headers go with the body they describe.
            if ((s == 303 && request.method != "GET" && request.method != "HEAD") ||
                ((s == 301 || s == 302) && request.method == "POST")) {
                request.method = "GET";
                request.body.clear();
                std::erase_if(request.headers, [](const auto& h) {
                    return equals_nocase(h.first, "Content-Type") || equals_nocase(h.first, "Content-Length");
                });
            }
            request.url = next;
        }
    }

    std::expected<void, HttpError> perform(const HttpRequest& request, const HttpOptions& options, Transfer& t) {
        CURL* c = t.curl;
        // A pooled handle still has the options of its last use, among them pointers to locals of
        // that call. The reset clears them but keeps the open connections, which are the reason
        // for pooling.
        curl_easy_reset(c);
        char errbuf[CURL_ERROR_SIZE] = {};
        curl_easy_setopt(c, CURLOPT_SHARE, share_.get());
        curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errbuf);
        curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
        curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, options.https_only ? "https" : "http,https");
        curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
        // Otherwise libcurl may use signals for its time-outs, which does not suit a process with
        // several threads.
        curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
        // Without this, a proxy's answer to CONNECT would reach on_header and be taken for the
        // head of the server's answer.
        curl_easy_setopt(c, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
        if (!options.ca_file.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, options.ca_file.c_str());
        // libcurl reads 0 as its own default limit, so a connect time-out of 0 is raised to 1
        // millisecond.
        if (options.connect_timeout)
            curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::max<milliseconds::rep>(1, options.connect_timeout->count())));
        if (t.deadline) {
            const auto left = std::chrono::duration_cast<milliseconds>(*t.deadline - Clock::now()).count();
            // To libcurl 0 means no limit, so a deadline that earlier hops have used up must fail
            // here instead of being passed on.
            if (left <= 0) return fail(HttpErrorKind::timeout, timeout_text(options, true));
            curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(left));
        }
        curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, on_header);
        curl_easy_setopt(c, CURLOPT_HEADERDATA, &t);
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_body);
        curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
        curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, on_progress);
        curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);

        std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> list(nullptr, curl_slist_free_all);
        // curl_slist_append returns the head of the list. The old pointer is released before the
        // reset, which would otherwise free the list just extended.
        const auto add = [&](const std::string& line) { list.reset(curl_slist_append(list.release(), line.c_str())); };
        for (const auto& [name, value] : request.headers)
            add(value.empty() ? name + ";" : name + ": " + value);  // "Name;" is libcurl's form of an empty value

        if (request.method == "GET") {
            curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
        } else if (request.method == "HEAD") {
            curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
        } else {
            // libcurl keeps only the pointer, so request.body must stay unchanged until the
            // transfer ends. The size is passed separately because a body may contain zero bytes.
            curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.body.data());
            curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
            if (request.method != "POST") curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, request.method.c_str());
            // libcurl would otherwise add a form content type of its own and wait for a
            // 100-continue before larger bodies.
            if (!find_header(request.headers, "Content-Type")) add("Content-Type:");
            add("Expect:");
        }
        // Set after the last add, since the pointer is null until the first one. libcurl does not
        // copy the list, so it has to outlive the transfer.
        curl_easy_setopt(c, CURLOPT_HTTPHEADER, list.get());

        const auto started = Clock::now();
        const CURLcode rc = curl_easy_perform(c);
        if (rc == CURLE_OK) {
            if (!t.head_done) return fail(HttpErrorKind::transport, "no response received");
            return {};
        }
        // The flags are read before rc is sorted, because a callback that aborts leaves only a
        // general error code there. A stop by a handler is what the caller asked for, so it is no
        // error.
        if (t.stopped) return {};
        if (t.too_large)
            return fail(HttpErrorKind::too_large,
                        fmt::format("response body larger than {} bytes", options.max_body_bytes));
        if (t.headers_too_large) return fail(HttpErrorKind::transport, "response headers too large");
        if (t.idle_expired)
            return fail(HttpErrorKind::timeout,
                        fmt::format("no data received for {}", duration_text(*options.idle_timeout)));
        if (t.total_expired) return fail(HttpErrorKind::timeout, timeout_text(options, true));
        if (rc == CURLE_OPERATION_TIMEDOUT) {
            // libcurl's own clocks fired: once connected only the total one can have; while
            // connecting, whichever limit comes first.
            curl_off_t ready = 0;
            curl_easy_getinfo(c, CURLINFO_PRETRANSFER_TIME_T, &ready);
            // With a connect limit of 10 seconds and 4 left in total, the deadline comes first
            // while connecting, so the message names the total limit. With 30 left it names the
            // connect limit.
            const bool total = t.deadline && (ready > 0 || !options.connect_timeout ||
                                              *t.deadline <= started + *options.connect_timeout);
            return fail(HttpErrorKind::timeout, timeout_text(options, total));
        }
        return fail(kind_of(rc, c), errbuf[0] ? std::string(errbuf) : std::string(curl_easy_strerror(rc)));
    }

    static std::string timeout_text(const HttpOptions& options, bool total) {
        if (total && options.total_timeout)
            return fmt::format("operation timed out after {}", duration_text(*options.total_timeout));
        if (options.connect_timeout)
            return fmt::format("connection timed out after {}", duration_text(*options.connect_timeout));
        return "operation timed out";
    }

    // The order matters: members are destroyed last to first, so the pool closes its handles
    // before the share they are attached to is cleaned up. libcurl refuses to free a share that is
    // still in use.
    Share share_;
    HandlePool pool_;
};

}  // namespace

// The first call builds the client, and C++ makes other threads wait until that is done. Callers
// then share one pool, one name cache and one set of TLS sessions.
HttpClient& shared_http_client() {
    static CurlHttpClient client;
    return client;
}

}  // namespace vantrel::net
