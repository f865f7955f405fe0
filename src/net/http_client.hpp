#pragma once
// The HTTP client every outside request goes through: request building, buffered and streamed
// replies, time-outs, our own redirect policy and a classification of transport failures.
// Commands take an `HttpClient&` (managed state) so that tests can hand them a client aimed at a
// loopback fake; `shared_http_client()` is the one process-wide instance.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vantrel::net {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// The value of the first header called `name` (compared without regard to case).
std::optional<std::string> find_header(const HeaderList& headers, std::string_view name);

struct HttpRequest {
    std::string method = "GET";
    std::string url;
    HeaderList headers;  // sent in this order, after the transport's own (Host, Accept)
    std::string body;
    // Headers besides Authorization, Proxy-Authorization and Cookie that carry a secret (an API
    // key header, say): all of them are dropped when a redirect leaves the request's origin.
    std::vector<std::string> credential_headers;

    static HttpRequest get(std::string url);
    static HttpRequest post(std::string url);

    HttpRequest& header(std::string name, std::string value);
    // A header that carries a secret: see `credential_headers`.
    HttpRequest& credential_header(std::string name, std::string value);
    HttpRequest& bearer(std::string_view token);
    // Appends form-urlencoded pairs to the address's query.
    HttpRequest& query(const HeaderList& pairs);
    HttpRequest& json_body(std::string json);
    HttpRequest& form_body(const HeaderList& fields);
};

// "a b&c" -> "a+b%26c": application/x-www-form-urlencoded, as browsers write forms.
std::string form_urlencode(const HeaderList& pairs);

struct HttpOptions {
    // Time to set up the connection (TCP and TLS); none waits as long as the system does.
    std::optional<std::chrono::milliseconds> connect_timeout = std::chrono::seconds(30);
    // Longest stretch without a byte moving either way once connected; none never gives up.
    std::optional<std::chrono::milliseconds> idle_timeout;
    // The whole exchange, from connecting to the last byte of the body, redirects included.
    std::optional<std::chrono::milliseconds> total_timeout;
    // Redirects followed at most (0: the redirect itself is the answer).
    int max_redirects = 10;
    // Follows a redirect only within the address's own origin (scheme, host and port); one that
    // leaves it fails as a redirect error, so nothing another host sends is taken for the answer.
    bool same_origin_redirects = false;
    // Refuses plain HTTP both for the address and for any redirect target.
    bool https_only = false;
    // Buffered replies only; a streamed body is the caller's to bound.
    std::size_t max_body_bytes = 64u << 20;
    // A PEM file trusted instead of the system store (test feeds with their own certificate).
    std::string ca_file;
};

enum class HttpErrorKind {
    invalid_request,  // refused before anything was sent (bad address, header value)
    refused,          // the peer answered the connection attempt with a refusal
    connect,          // no connection for another reason (unreachable, reset during set-up)
    dns,              // the host name did not resolve
    timeout,          // connect, idle or total time-out
    tls,              // handshake or certificate failure
    redirect,         // too many redirects, or one to an address we do not follow
    too_large,        // a buffered body over `max_body_bytes`
    transport,        // the exchange broke off (closed mid-body, malformed reply, ...)
};

struct HttpError {
    HttpErrorKind kind;
    std::string message;

    // No connection was made at all: the peer is not there (or not listening).
    bool is_connect() const { return kind == HttpErrorKind::refused || kind == HttpErrorKind::connect; }
};

struct HttpResponse {
    long status = 0;
    HeaderList headers;  // the final response's, in order
    std::string url;     // where the final response came from
    std::string body;    // empty for a streamed exchange

    std::optional<std::string> header(std::string_view name) const { return find_header(headers, name); }
    std::optional<std::uint64_t> content_length() const;
};

struct StreamHandlers {
    // The final response's status and headers, before any of its body. Returning false ends the
    // exchange there (the call still succeeds).
    std::function<bool(const HttpResponse& head)> on_head;
    // Each chunk of the body as it arrives. Returning false ends the exchange (the call still
    // succeeds, with `stopped` set).
    std::function<bool(std::string_view chunk)> on_chunk;
};

struct StreamResult {
    HttpResponse head;
    bool stopped = false;  // a handler ended the exchange before the body was complete
};

class HttpClient {
public:
    virtual ~HttpClient() = default;

    // Sends the request and reads the whole body into the answer.
    virtual std::expected<HttpResponse, HttpError> send(const HttpRequest& request, const HttpOptions& options = {}) = 0;

    // Sends the request and hands the body over chunk by chunk as it arrives.
    virtual std::expected<StreamResult, HttpError> stream(const HttpRequest& request, const StreamHandlers& handlers,
                                                          const HttpOptions& options = {}) = 0;
};

// The process's client on libcurl: connections, name look-ups and TLS sessions are shared
// between calls and threads. Proxies come from the standard variables (http_proxy,
// https_proxy, all_proxy, no_proxy).
HttpClient& shared_http_client();

// What callers report when a body arrived but is not the JSON record they expected: the
// reader's own detail stays out of the user's message.
inline constexpr std::string_view kBodyDecodeError = "error decoding response body";

// "404 Not Found"; "599 <unknown status code>" for a code without a standard phrase.
std::string http_status_text(long code);

// "256 MiB", "64 KiB", "1500 bytes": the largest unit that holds the count whole.
std::string byte_count_text(std::uint64_t bytes);

}  // namespace vantrel::net
