#pragma once
// A fake of QuickBooks Online's accounting query API on 127.0.0.1, speaking its wire format:
// GET /v3/company/{realm}/query?query=SELECT * FROM {Entity} [WHERE ...] [STARTPOSITION n]
// [MAXRESULTS m], answered with {"QueryResponse":{"{Entity}":[...],"startPosition":n,
// "maxResults":k},"time":...} over the records it holds, a page at a time; an empty page is
// {"QueryResponse":{},...} as the service writes it. It checks the bearer token and the realm
// (401 with the service's fault body), answers XML unless asked for JSON, and can be scripted
// to answer the next requests or the page at a start position with a reply of the test's own
// (429 with Retry-After, 5xx, a broken body).
//
//   FakeQuickBooks qbo;
//   qbo.records("Customer", FakeQuickBooks::numbered("Customer", 2500));
//   qbo.script({Reply::json(429, "{}").header("Retry-After", "0")});
//   ... aim the code at qbo.api_base() ...
//   qbo.query_texts()  // "SELECT * FROM Customer STARTPOSITION 1 MAXRESULTS 1000", ...

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "fake_server.hpp"

namespace vantrel::testsupport {

class FakeQuickBooks {
public:
    FakeQuickBooks();

    std::string base_url() const { return server_.base_url(); }
    // What the client's base is set to: base_url() + "/v3/company".
    std::string api_base() const { return server_.base_url() + "/v3/company"; }
    FakeServer& server() { return server_; }

    // The one company the fake serves and the token it accepts (defaults "9130357" and
    // "qbo-access-1").
    void realm(const std::string& id);
    void access_token(const std::string& token);
    // The records of an entity, each a JSON object text, in the order pages return them.
    void records(const std::string& entity, std::vector<std::string> objects);
    // `count` objects {"Id":"1","DisplayName":"Customer 1",...}, ids 1..count.
    static std::vector<std::string> numbered(const std::string& entity, std::size_t count);
    // The next query requests are answered with these, in order, before the records are served.
    void script(std::vector<Reply> replies);
    // Every query whose STARTPOSITION is `start` is answered with `reply`.
    void fail_page(std::uint64_t start, Reply reply);

    std::vector<Request> queries() const;
    // The decoded query texts of every request, in order.
    std::vector<std::string> query_texts() const;

private:
    Reply answer(const Request& request);

    mutable std::mutex mutex_;
    std::string realm_ = "9130357";
    std::string token_ = "qbo-access-1";
    std::map<std::string, std::vector<std::string>> records_;
    std::vector<Reply> script_;
    std::size_t scripted_ = 0;
    std::map<std::uint64_t, Reply> page_failures_;
    FakeServer server_;
};

}  // namespace vantrel::testsupport
