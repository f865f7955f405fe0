// Building requests: headers, query pairs and bodies.

#include <strings.h>

#include "net/http_client.hpp"
#include "web_url.hpp"

namespace vantrel::net {

// Fills in an HttpRequest step by step: get and post start one, and the chained setters append
// headers, extend the address or set the body, returning the same object. Query pairs and form
// bodies share form_urlencode. Headers are appended without replacing earlier ones of the same
// name, while a look-up takes the first match.
std::optional<std::string> find_header(const HeaderList& headers, std::string_view name) {
    for (const auto& [n, v] : headers)
        if (n.size() == name.size() && ::strncasecmp(n.data(), name.data(), n.size()) == 0) return v;
    return std::nullopt;
}

std::optional<std::uint64_t> HttpResponse::content_length() const {
    const auto text = header("Content-Length");
    // Nineteen digits can never overflow 64 bits, as 9999999999999999999 still fits; twenty digits
    // might not, so they count as no length.
    if (!text || text->empty() || text->size() > 19) return std::nullopt;
    std::uint64_t n = 0;
    for (char c : *text) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return n;
}

HttpRequest HttpRequest::get(std::string url) {
    HttpRequest r;
    r.url = std::move(url);
    return r;
}

HttpRequest HttpRequest::post(std::string url) {
    HttpRequest r;
    r.method = "POST";
    r.url = std::move(url);
    return r;
}

HttpRequest& HttpRequest::header(std::string name, std::string value) {
    headers.emplace_back(std::move(name), std::move(value));
    return *this;
}

HttpRequest& HttpRequest::credential_header(std::string name, std::string value) {
    // The name is copied here before the next line moves it away, so the order matters.
    credential_headers.push_back(name);
    return header(std::move(name), std::move(value));
}

HttpRequest& HttpRequest::bearer(std::string_view token) {
    return header("Authorization", "Bearer " + std::string(token));
}

HttpRequest& HttpRequest::query(const HeaderList& pairs) {
    if (pairs.empty()) return *this;
    // The query goes before any fragment.
    const auto hash = url.find('#');
    // The fragment is cut off before the search for a question mark, so one inside it is not taken
    // for a query. Adding b=2 to /p?a=1#top gives /p?a=1&b=2#top.
    std::string fragment;
    if (hash != std::string::npos) {
        fragment = url.substr(hash);
        url.resize(hash);
    }
    const auto q = url.find('?');
    if (q == std::string::npos) url += '?';
    else if (q + 1 != url.size() && url.back() != '&') url += '&';
    url += form_urlencode(pairs) + fragment;
    return *this;
}

HttpRequest& HttpRequest::json_body(std::string json) {
    body = std::move(json);
    return header("Content-Type", "application/json");
}

HttpRequest& HttpRequest::form_body(const HeaderList& fields) {
    body = form_urlencode(fields);
    return header("Content-Type", "application/x-www-form-urlencoded");
}

std::string form_urlencode(const HeaderList& pairs) {
    std::string out;
    for (const auto& [name, value] : pairs) {
        // Even a pair with an empty name and value writes an equals sign, so out is empty only
        // before the first pair.
        if (!out.empty()) out += '&';
        out += percent_encode(name, PercentEncodeSet::form);
        out += '=';
        out += percent_encode(value, PercentEncodeSet::form);
    }
    return out;
}

}  // namespace vantrel::net
