// verify_api_key: one minimal request to the chosen provider, judged by its status code.

#include <curl/curl.h>

#include <chrono>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "commands/api_key.hpp"

namespace vantrel {
namespace {

std::mutex endpoints_mutex;
AiProviderEndpoints endpoints;

constexpr long kConnectTimeoutSeconds = 10;
constexpr std::chrono::seconds kTotalTimeout{30};
constexpr int kMaxRedirects = 10;

using Headers = std::vector<std::pair<std::string, std::string>>;

struct Request {
    std::string method;  // "POST" or "GET"
    std::string url;
    Headers headers;
    std::string body;
};

struct Response {
    long status = 0;
    std::string body;
};

// A header value with a control character would either be refused by the peer or, worse, end
// the header early; it is refused before any connection is made.
std::expected<void, std::string> check_header_values(const Headers& headers) {
    for (const auto& [name, value] : headers) {
        for (unsigned char c : value) {
            if (c < 0x20 || c == 0x7F)
                return std::unexpected(fmt::format("invalid value for header {}: control characters are not allowed",
                                                   name));
        }
    }
    return {};
}

void curl_global_once() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::size_t append_body(char* data, std::size_t size, std::size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

struct Origin {
    std::string scheme, host, port;
    bool operator==(const Origin&) const = default;
};

std::optional<Origin> origin_of(const std::string& url) {
    CURLU* u = curl_url();
    if (!u) return std::nullopt;
    std::optional<Origin> out;
    if (curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
        Origin o;
        const auto part = [&](CURLUPart which, unsigned flags, std::string& into) {
            char* text = nullptr;
            if (curl_url_get(u, which, &text, flags) != CURLUE_OK) return false;
            into = text;
            curl_free(text);
            return true;
        };
        if (part(CURLUPART_SCHEME, 0, o.scheme) && part(CURLUPART_HOST, 0, o.host) &&
            part(CURLUPART_PORT, CURLU_DEFAULT_PORT, o.port))
            out = std::move(o);
    }
    curl_url_cleanup(u);
    return out;
}

bool is_key_header(const std::string& name) { return name == "Authorization" || name == "x-api-key"; }

// Sends `request`, following redirects like a browser would: 301/302 turn a POST into a GET and
// 303 always does, 307/308 repeat the request as it was. The key headers never travel to another
// origin than the one the request was meant for. Fails only when no final response arrives.
std::expected<Response, std::string> send(Request request) {
    if (auto ok = check_header_values(request.headers); !ok) return std::unexpected(ok.error());
    curl_global_once();
    CURL* curl = curl_easy_init();
    if (!curl) return std::unexpected(std::string("could not create an HTTP client"));
    const auto deadline = std::chrono::steady_clock::now() + kTotalTimeout;
    std::expected<Response, std::string> result = std::unexpected(std::string("too many redirects"));

    for (int hop = 0; hop <= kMaxRedirects; ++hop) {
        const auto remaining =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (remaining.count() <= 0) {
            result = std::unexpected(fmt::format("operation timed out after {} seconds", kTotalTimeout.count()));
            break;
        }
        curl_easy_reset(curl);
        char errbuf[CURL_ERROR_SIZE] = {};
        Response response;
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errbuf);
        curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(remaining.count()));
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, append_body);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &response.body);

        curl_slist* headers = nullptr;
        for (const auto& [name, value] : request.headers)
            headers = curl_slist_append(headers, fmt::format("{}: {}", name, value).c_str());
        headers = curl_slist_append(headers, "Expect:");  // the body is small: send it at once
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        if (request.method == "POST") {
            curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
            curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        } else {
            curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
        }

        const CURLcode rc = curl_easy_perform(curl);
        curl_slist_free_all(headers);
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
        if (rc != CURLE_OK) {
            if (response.status == 0) {
                result = std::unexpected(std::string(errbuf[0] ? errbuf : curl_easy_strerror(rc)));
                break;
            }
            response.body.clear();  // the status arrived, the body did not: judge it without one
        }

        const long s = response.status;
        char* location = nullptr;
        const bool redirect = (s == 301 || s == 302 || s == 303 || s == 307 || s == 308) &&
                              curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &location) == CURLE_OK && location;
        if (!redirect) {
            result = std::move(response);
            break;
        }
        const std::string next(location);
        const auto from = origin_of(request.url);
        const auto to = origin_of(next);
        if (!from || !to || !(*from == *to)) std::erase_if(request.headers, [](auto& h) { return is_key_header(h.first); });
        if ((s == 303 && request.method != "GET") || ((s == 301 || s == 302) && request.method == "POST")) {
            request.method = "GET";
            request.body.clear();
            std::erase_if(request.headers, [](auto& h) { return h.first == "Content-Type"; });
        }
        request.url = next;
    }
    curl_easy_cleanup(curl);
    return result;
}

// The request body without any white space, keys in alphabetical order at every level.
std::string request_body(std::string_view model) {
    return fmt::format(R"({{"max_tokens":3,"messages":[{{"content":"Say OK","role":"user"}}],"model":"{}"}})", model);
}

}  // namespace

AiProviderEndpoints ai_provider_endpoints() {
    std::lock_guard lock(endpoints_mutex);
    return endpoints;
}

void set_ai_provider_endpoints_for_testing(AiProviderEndpoints e) {
    std::lock_guard lock(endpoints_mutex);
    endpoints = std::move(e);
}

std::expected<std::string, std::string> verify_api_key(std::string provider, std::string key) {
    const AiProviderEndpoints base = ai_provider_endpoints();
    Request request;
    request.method = "POST";
    std::string_view label;
    if (provider == "openai") {
        label = "OpenAI";
        request.url = base.openai + "/v1/chat/completions";
        request.headers = {{"Authorization", "Bearer " + key}, {"Content-Type", "application/json"}};
        request.body = request_body("gpt-4o-mini");
    } else if (provider == "anthropic") {
        label = "Anthropic";
        request.url = base.anthropic + "/v1/messages";
        request.headers = {{"x-api-key", key},
                           {"anthropic-version", "2023-06-01"},
                           {"Content-Type", "application/json"}};
        request.body = request_body("claude-haiku-4-5-20251001");
    } else {
        return std::unexpected(fmt::format("Unknown provider: {}", provider));
    }

    auto response = send(std::move(request));
    if (!response) return std::unexpected(fmt::format("Network error: {}", response.error()));
    const long status = response->status;
    if (status >= 200 && status <= 299) return fmt::format("{} key verified successfully", label);
    if (status == 429) return std::unexpected(std::string("Rate limited. Key is valid but please try again later."));
    if (status == 401) return std::unexpected(std::string("Invalid API key. Please check and try again."));
    return std::unexpected(fmt::format("{} error ({}): {}", label, http_status_text(status), response->body));
}

std::string http_status_text(long code) {
    const char* reason = nullptr;
    switch (code) {
        case 100: reason = "Continue"; break;
        case 101: reason = "Switching Protocols"; break;
        case 102: reason = "Processing"; break;
        case 103: reason = "Early Hints"; break;
        case 200: reason = "OK"; break;
        case 201: reason = "Created"; break;
        case 202: reason = "Accepted"; break;
        case 203: reason = "Non-Authoritative Information"; break;
        case 204: reason = "No Content"; break;
        case 205: reason = "Reset Content"; break;
        case 206: reason = "Partial Content"; break;
        case 207: reason = "Multi-Status"; break;
        case 208: reason = "Already Reported"; break;
        case 226: reason = "IM Used"; break;
        case 300: reason = "Multiple Choices"; break;
        case 301: reason = "Moved Permanently"; break;
        case 302: reason = "Found"; break;
        case 303: reason = "See Other"; break;
        case 304: reason = "Not Modified"; break;
        case 305: reason = "Use Proxy"; break;
        case 307: reason = "Temporary Redirect"; break;
        case 308: reason = "Permanent Redirect"; break;
        case 400: reason = "Bad Request"; break;
        case 401: reason = "Unauthorized"; break;
        case 402: reason = "Payment Required"; break;
        case 403: reason = "Forbidden"; break;
        case 404: reason = "Not Found"; break;
        case 405: reason = "Method Not Allowed"; break;
        case 406: reason = "Not Acceptable"; break;
        case 407: reason = "Proxy Authentication Required"; break;
        case 408: reason = "Request Timeout"; break;
        case 409: reason = "Conflict"; break;
        case 410: reason = "Gone"; break;
        case 411: reason = "Length Required"; break;
        case 412: reason = "Precondition Failed"; break;
        case 413: reason = "Payload Too Large"; break;
        case 414: reason = "URI Too Long"; break;
        case 415: reason = "Unsupported Media Type"; break;
        case 416: reason = "Range Not Satisfiable"; break;
        case 417: reason = "Expectation Failed"; break;
        case 418: reason = "I'm a teapot"; break;
        case 421: reason = "Misdirected Request"; break;
        case 422: reason = "Unprocessable Entity"; break;
        case 423: reason = "Locked"; break;
        case 424: reason = "Failed Dependency"; break;
        case 425: reason = "Too Early"; break;
        case 426: reason = "Upgrade Required"; break;
        case 428: reason = "Precondition Required"; break;
        case 429: reason = "Too Many Requests"; break;
        case 431: reason = "Request Header Fields Too Large"; break;
        case 451: reason = "Unavailable For Legal Reasons"; break;
        case 500: reason = "Internal Server Error"; break;
        case 501: reason = "Not Implemented"; break;
        case 502: reason = "Bad Gateway"; break;
        case 503: reason = "Service Unavailable"; break;
        case 504: reason = "Gateway Timeout"; break;
        case 505: reason = "HTTP Version Not Supported"; break;
        case 506: reason = "Variant Also Negotiates"; break;
        case 507: reason = "Insufficient Storage"; break;
        case 508: reason = "Loop Detected"; break;
        case 510: reason = "Not Extended"; break;
        case 511: reason = "Network Authentication Required"; break;
        default: break;
    }
    return fmt::format("{} {}", code, reason ? reason : "<unknown status code>");
}

}  // namespace vantrel
