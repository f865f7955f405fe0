// The HTTP client against loopback fake servers: requests as sent, buffered and streamed
// replies, time-outs, redirects, failure kinds and the reason-phrase table.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "fake_server.hpp"
#include "net/http_client.hpp"

namespace vantrel::net {
namespace {

using testsupport::FakeServer;
using testsupport::Gate;
using testsupport::Reply;
using namespace std::chrono_literals;

// Sends requests through the one shared HTTP client to scripted FakeServer instances and checks
// both ends: what the server received and what the caller got back. A test registers replies by
// method and path, sends a request with send() for a whole body or stream() for chunks handed to
// callbacks, and then inspects the result or server.requests(). Gates hold a reply at a chosen
// point, so tests of timing and early stopping do not depend on the speed of the machine. An HTTP
// error status counts as a reply; an error result means that the exchange itself failed or was
// refused.
HttpClient& client() { return shared_http_client(); }

// Leaves out the three headers that vary with the transport, the address or the body's size. The
// rest is joined in the order received, so comparing the whole string also catches a header nobody
// asked for.
std::string own_headers(const testsupport::Request& r) {
    std::string out;
    for (const auto& [n, v] : r.headers)
        if (n != "Host" && n != "Accept" && n != "Content-Length") out += n + ": " + v + "\n";
    return out;
}

TEST(HttpClient, SendsRequestsAsBuilt) {
    FakeServer server;
    server.on("POST", "/form", Reply::text(200, "ok"));
    server.on("PUT", "/json", Reply::text(200, "ok"));
    server.on("GET", "/search", Reply::text(200, "ok"));

    ASSERT_TRUE(client().send(HttpRequest::post(server.url("/form"))
                                  .header("X-Trace", "t1")
                                  .form_body({{"grant_type", "refresh_token"}, {"token", "a b&c=d/é"}})));
    HttpRequest put;
    put.method = "PUT";
    put.url = server.url("/json");
    ASSERT_TRUE(client().send(put.bearer("tok").json_body(R"({"a":1})")));
    // The address already has a query, so the added pairs must be joined with & and not with a
    // second question mark.
    ASSERT_TRUE(client().send(HttpRequest::get(server.url("/search?x=1")).query({{"q", "café au lait"}, {"n", "2"}})));
    // A body without a type goes out without one (no form type made up on our behalf).
    ASSERT_TRUE(client().send(HttpRequest::post(server.url("/form"))));

    const auto r = server.requests();
    ASSERT_EQ(r.size(), 4u);
    // In a form a space becomes +, and &, = and / become %26, %3D and %2F so that they cannot end
    // the value early. The é is sent as its two UTF-8 bytes, %C3%A9.
    EXPECT_EQ(r[0].body, "grant_type=refresh_token&token=a+b%26c%3Dd%2F%C3%A9");
    // Setting a form body adds its content type after the caller's own header.
    EXPECT_EQ(own_headers(r[0]), "X-Trace: t1\nContent-Type: application/x-www-form-urlencoded\n");
    EXPECT_EQ(r[1].method, "PUT");
    EXPECT_EQ(r[1].body, R"({"a":1})");
    EXPECT_EQ(own_headers(r[1]), "Authorization: Bearer tok\nContent-Type: application/json\n");
    EXPECT_EQ(r[2].target, "/search?x=1&q=caf%C3%A9+au+lait&n=2");
    EXPECT_EQ(r[3].body, "");
    // An empty POST still states its length, so the server does not wait for a body.
    EXPECT_EQ(r[3].header("Content-Length"), "0");
    EXPECT_EQ(own_headers(r[3]), "");
}

TEST(HttpClient, BufferedReplyCarriesStatusHeadersAndBody) {
    FakeServer server;
    // One reply serves both GET and HEAD, so the two results can be compared.
    const Reply x = Reply::json(201, R"({"ok":true})").header("Retry-After", "7").header("Set-Cookie", "a=1").header("Set-Cookie", "b=2");
    server.on("GET", "/x", x);
    server.on("HEAD", "/x", x);
    server.on("GET", "/chunked", Reply{}.chunk("one,").chunk("two"));

    auto r = client().send(HttpRequest::get(server.url("/x")));
    ASSERT_TRUE(r) << r.error().message;
    EXPECT_EQ(r->status, 201);
    EXPECT_EQ(r->body, R"({"ok":true})");
    // Looked up in lower case although it was set as Retry-After: header names are matched without
    // regard to case.
    EXPECT_EQ(r->header("retry-after"), "7");
    EXPECT_EQ(r->header("content-type"), "application/json");
    // {"ok":true} is 11 bytes long.
    EXPECT_EQ(r->content_length(), 11u);
    EXPECT_EQ(r->header("Set-Cookie"), "a=1");  // the first of a repeated header
    // Both cookies stay in the list. Code that needs every value of a repeated header has to go
    // through headers, because header() returns just one.
    EXPECT_EQ(std::count_if(r->headers.begin(), r->headers.end(), [](auto& h) { return h.first == "Set-Cookie"; }), 2);
    EXPECT_EQ(r->url, server.url("/x"));

    auto c = client().send(HttpRequest::get(server.url("/chunked")));
    ASSERT_TRUE(c) << c.error().message;
    EXPECT_EQ(c->body, "one,two");
    // A chunked reply announces no length. That is reported as no value, which differs from a
    // length of 0.
    EXPECT_EQ(c->content_length(), std::nullopt);

    // A HEAD answer announces a length it does not send, and that is not a body to cap.
    HttpRequest head = HttpRequest::get(server.url("/x"));
    head.method = "HEAD";
    HttpOptions small;
    // Less than the 11 bytes the head announces, so holding that number against the limit would
    // fail the request.
    small.max_body_bytes = 4;
    auto h = client().send(head, small);
    ASSERT_TRUE(h) << h.error().message;
    EXPECT_EQ(h->status, 201);
    EXPECT_EQ(h->body, "");
    EXPECT_EQ(h->content_length(), 11u);

    auto missing = client().send(HttpRequest::get(server.url("/nowhere")));
    // A 404 is a complete answer and therefore no error; callers have to look at status
    // themselves.
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
}

TEST(HttpClient, ChunkCallbackFiresBeforeTheServerCloses) {
    FakeServer server;
    // Holds back the second chunk until the first callback opens it. A client that gathered the
    // whole body before calling back would wait for a server that is itself waiting.
    auto go_on = std::make_shared<Gate>();
    auto finished = std::make_shared<Gate>();
    server.on("GET", "/stream", Reply{}.chunk("first").wait(go_on).chunk("second").signal(finished));

    std::vector<std::string> chunks;
    // Starts as true so that the check below also fails if no chunk ever arrives.
    bool finished_before_first = true;
    int heads = 0;
    StreamHandlers handlers;
    handlers.on_head = [&](const HttpResponse& head) {
        ++heads;
        EXPECT_EQ(head.status, 200);
        return true;
    };
    handlers.on_chunk = [&](std::string_view chunk) {
        if (chunks.empty()) {
            // Read before go_on is opened. At this moment the server cannot have passed the second
            // chunk, so an open gate would mean that the order is broken.
            finished_before_first = finished->is_open();
            go_on->open();  // the server sends the rest only now
        }
        chunks.emplace_back(chunk);
        return true;
    };
    auto r = client().stream(HttpRequest::get(server.url("/stream")), handlers);
    ASSERT_TRUE(r) << r.error().message;
    EXPECT_FALSE(r->stopped);
    EXPECT_FALSE(finished_before_first);
    EXPECT_EQ(heads, 1);
    // Exactly two callbacks can be expected because the gate keeps the pieces apart; without it
    // the network could deliver both at once.
    ASSERT_EQ(chunks.size(), 2u);
    EXPECT_EQ(chunks[0], "first");
    EXPECT_EQ(chunks[1], "second");
}

TEST(HttpClient, HandlersCanStopTheTransfer) {
    FakeServer server;
    auto never = std::make_shared<Gate>();  // opened only when the server shuts down
    server.on("GET", "/endless", Reply{}.chunk("data: 1\n\n").wait(never).chunk("data: 2\n\n"));

    std::string got;
    StreamHandlers handlers;
    handlers.on_chunk = [&](std::string_view chunk) {
        got += chunk;
        // Ends the transfer after the first piece. Going on would leave the client waiting at the
        // closed gate.
        return false;
    };
    auto r = client().stream(HttpRequest::get(server.url("/endless")), handlers);
    ASSERT_TRUE(r) << r.error().message;
    // Stopping by choice is a success with stopped set, not an error, so callers can tell it from
    // a broken connection.
    EXPECT_TRUE(r->stopped);
    EXPECT_EQ(got, "data: 1\n\n");

    // Stopping at the head reads nothing of the body.
    bool chunk_seen = false;
    StreamHandlers at_head;
    at_head.on_head = [](const HttpResponse&) { return false; };
    // Notes the call and returns true in one expression: the assignment's value is the answer to
    // go on.
    at_head.on_chunk = [&](std::string_view) { return chunk_seen = true; };
    auto h = client().stream(HttpRequest::get(server.url("/endless")), at_head);
    ASSERT_TRUE(h);
    EXPECT_TRUE(h->stopped);
    // The head is still handed back when its own handler stopped the transfer.
    EXPECT_EQ(h->head.status, 200);
    EXPECT_FALSE(chunk_seen);
}

TEST(HttpClient, TimeOuts) {
    FakeServer server;
    auto never = std::make_shared<Gate>();
    server.on("GET", "/stall", Reply{}.chunk("a").wait(never).chunk("b"));
    // Captures the gate by value, so the shared pointer keeps it alive as long as the server holds
    // this handler.
    server.on("GET", "/silent", [never](const testsupport::Request&) {
        never->wait();  // no head at all
        return Reply::text(200, "late");
    });

    // The first two rows use the idle limit, once after some data and once before any reply head;
    // the third uses the total limit alone. In the last row both are set and the shorter, 1 second
    // of total time, must win over 5 seconds of silence. Whole seconds are written as such, with
    // "second" in the singular for one.
    const struct {
        std::string path;
        std::optional<std::chrono::milliseconds> idle, total;
        std::string message;
    } cases[] = {
        {"/stall", 300ms, std::nullopt, "no data received for 300 milliseconds"},
        {"/silent", 1s, std::nullopt, "no data received for 1 second"},
        {"/stall", std::nullopt, 400ms, "operation timed out after 400 milliseconds"},
        {"/stall", 5s, 1s, "operation timed out after 1 second"},
    };
    for (const auto& c : cases) {
        HttpOptions options;
        // Assigned even when empty, so a default limit in HttpOptions cannot step in for the one a
        // row leaves out.
        options.idle_timeout = c.idle;
        options.total_timeout = c.total;
        auto r = client().send(HttpRequest::get(server.url(c.path)), options);
        ASSERT_FALSE(r) << c.path;
        // Both limits share one kind; only the message says which of them ran out.
        EXPECT_EQ(r.error().kind, HttpErrorKind::timeout) << c.message;
        EXPECT_EQ(r.error().message, c.message);
    }
}

TEST(HttpClient, RedirectToAnotherOriginDropsCredentials) {
    // A second server on the same machine has another port, and that is enough to make it another
    // origin.
    FakeServer elsewhere;
    elsewhere.on("POST", "/landing", Reply::text(200, "there"));
    elsewhere.on("GET", "/landing", Reply::text(200, "there"));
    FakeServer home;
    home.on("POST", "/same", Reply::redirect(307, "/kept"));
    home.on("POST", "/kept", Reply::text(200, "here"));
    home.on("POST", "/away", Reply::redirect(308, elsewhere.url("/landing")));
    home.on("POST", "/see-other", Reply::redirect(303, elsewhere.url("/landing")));

    // Builds the same request for each path: a bearer token, a key marked as a credential, a
    // cookie set as an ordinary header, and a harmless X-Client that should survive every
    // redirect.
    const auto request = [&](std::string path) {
        return HttpRequest::post(home.url(path))
            .bearer("secret-token")
            .credential_header("x-api-key", "sk-secret")
            .header("Cookie", "session=1")
            .header("X-Client", "vantrel")
            .json_body("{}");
    };

    auto same = client().send(request("/same"));
    ASSERT_TRUE(same);
    EXPECT_EQ(same->body, "here");
    // The reply's url is the address that finally answered, not the one first asked.
    EXPECT_EQ(same->url, home.url("/kept"));
    // The server records both hops, so the last entry is the request after the redirect.
    const auto kept = home.requests().back();
    EXPECT_EQ(kept.method, "POST");
    EXPECT_EQ(kept.body, "{}");
    // Within the same origin nothing is removed, and the headers keep their order.
    EXPECT_EQ(own_headers(kept),
              "Authorization: Bearer secret-token\nx-api-key: sk-secret\nCookie: session=1\nX-Client: vantrel\n"
              "Content-Type: application/json\n");

    auto away = client().send(request("/away"));
    ASSERT_TRUE(away);
    EXPECT_EQ(away->body, "there");
    auto landed = elsewhere.requests().back();
    EXPECT_EQ(landed.method, "POST");  // 308 repeats the request as it was
    EXPECT_EQ(landed.body, "{}");
    // The token, the marked key and the cookie are gone, the cookie although it was added as an
    // ordinary header. The content type stays because the body is sent again.
    EXPECT_EQ(own_headers(landed), "X-Client: vantrel\nContent-Type: application/json\n");

    ASSERT_TRUE(client().send(request("/see-other")));
    landed = elsewhere.requests().back();
    EXPECT_EQ(landed.method, "GET");  // 303 turns it into a GET without a body
    EXPECT_EQ(landed.body, "");
    // With the body gone its content type goes too, so X-Client is all that remains.
    EXPECT_EQ(own_headers(landed), "X-Client: vantrel\n");
}

TEST(HttpClient, RedirectLimits) {
    FakeServer server;
    server.on("GET", "/loop", Reply::redirect(302, "/loop"));
    // A server must not be able to move the client to another protocol; this target is refused by
    // its scheme, before any connection to it.
    server.on("GET", "/to-ftp", Reply::redirect(302, "ftp://127.0.0.1/file"));

    auto loop = client().send(HttpRequest::get(server.url("/loop")));
    ASSERT_FALSE(loop);
    EXPECT_EQ(loop.error().kind, HttpErrorKind::redirect);
    EXPECT_EQ(loop.error().message, "too many redirects");
    EXPECT_EQ(server.requests().size(), 11u);  // the request and 10 redirects followed

    auto ftp = client().send(HttpRequest::get(server.url("/to-ftp")));
    ASSERT_FALSE(ftp);
    EXPECT_EQ(ftp.error().kind, HttpErrorKind::redirect);
    EXPECT_EQ(ftp.error().message, "redirect refused, not an HTTP or HTTPS address: ftp://127.0.0.1/file");

    HttpOptions no_follow;
    // With no redirects allowed the 302 itself is handed back as a normal reply, whereas running
    // past a higher limit is an error.
    no_follow.max_redirects = 0;
    auto as_is = client().send(HttpRequest::get(server.url("/loop")), no_follow);
    ASSERT_TRUE(as_is);
    EXPECT_EQ(as_is->status, 302);
    EXPECT_EQ(as_is->header("Location"), "/loop");

    HttpOptions https_only;
    https_only.https_only = true;
    auto plain = client().send(HttpRequest::get(server.url("/loop")), https_only);
    ASSERT_FALSE(plain);
    // The kind is invalid_request, not redirect, because the address is turned down as given,
    // before /loop can answer.
    EXPECT_EQ(plain.error().kind, HttpErrorKind::invalid_request);
    EXPECT_EQ(plain.error().message, "not an HTTPS address: " + server.url("/loop"));
}

TEST(HttpClient, FailureKinds) {
    // The server in the block below takes a free port and gives it up again, so a later connection
    // to that port is refused.
    int closed_port = 0;
    {
        FakeServer gone;
        closed_port = gone.port();
    }
    FakeServer server;
    server.on("GET", "/cut", Reply{}.chunk("partial").close());
    server.on("GET", "/big", Reply::text(200, std::string(2048, 'x')));
    // Sends no length in advance, so the limit has to be enforced by counting: the first 1024
    // bytes already exceed 1000. The /big reply above announces its 2048 bytes.
    server.on("GET", "/big-chunked", Reply{}.chunk(std::string(1024, 'x')).chunk(std::string(1024, 'y')));
    HttpOptions small;
    small.max_body_bytes = 1000;
    // Named rather than written `{}` in the table: GCC at -O2 and above takes the string member of
    // an in-place default for uninitialised (a false -Wmaybe-uninitialized).
    const HttpOptions plain;

    // Covers failures at different stages: connecting, reading the body, exceeding the limit, and
    // requests rejected before sending. In the first header row the line break in the value would
    // otherwise begin a second header, Injected, on the wire; in the second a space makes the name
    // invalid.
    const struct {
        HttpRequest request;
        HttpOptions options;
        HttpErrorKind kind;
        std::string message;  // empty: the transport's own wording
    } cases[] = {
        {HttpRequest::get("http://127.0.0.1:" + std::to_string(closed_port) + "/"), plain, HttpErrorKind::refused, ""},
        {HttpRequest::get(server.url("/cut")), plain, HttpErrorKind::transport, ""},
        {HttpRequest::get(server.url("/big")), small, HttpErrorKind::too_large, "response body larger than 1000 bytes"},
        {HttpRequest::get(server.url("/big-chunked")), small, HttpErrorKind::too_large,
         "response body larger than 1000 bytes"},
        {HttpRequest::get("not an address"), plain, HttpErrorKind::invalid_request, "invalid address: not an address"},
        {HttpRequest::get("ftp://127.0.0.1/file"), plain, HttpErrorKind::invalid_request,
         "not an HTTP or HTTPS address: ftp://127.0.0.1/file"},
        {HttpRequest::get(server.url("/x")).header("X-Key", "a\r\nInjected: 1"), plain, HttpErrorKind::invalid_request,
         "invalid value for header X-Key: control characters are not allowed"},
        {HttpRequest::get(server.url("/x")).header("Bad Name", "v"), plain, HttpErrorKind::invalid_request,
         "invalid header name: \"Bad Name\""},
    };
    for (const auto& c : cases) {
        auto r = client().send(c.request, c.options);
        ASSERT_FALSE(r) << c.request.url;
        EXPECT_EQ(r.error().kind, c.kind) << c.request.url << ": " << r.error().message;
        EXPECT_FALSE(r.error().message.empty());
        // Rows without a message depend on the transport library's wording, so for them it is
        // enough that some text is there.
        if (!c.message.empty()) {
            EXPECT_EQ(r.error().message, c.message);
        }
        // True for a refused connection and for no other kind in this table, a body cut off
        // halfway included.
        EXPECT_EQ(r.error().is_connect(), c.kind == HttpErrorKind::refused);
    }
    // Refused before sending: the two header cases never reached the server.
    for (const auto& r : server.requests()) EXPECT_NE(r.path, "/x");
}

TEST(HttpClient, StreamedBodyThatBreaksOffIsAnErrorAfterItsChunks) {
    FakeServer server;
    // The chunk is sent whole, but the closing mark of a chunked body never comes, so the client
    // can tell that the reply is incomplete.
    server.on("GET", "/cut", Reply{}.chunk("partial").close());
    std::string got;
    StreamHandlers handlers;
    handlers.on_chunk = [&](std::string_view chunk) {
        got += chunk;
        return true;
    };
    auto r = client().stream(HttpRequest::get(server.url("/cut")), handlers);
    // The handler accepted its data and the call still fails. Whoever uses chunks as they arrive
    // must be ready to discard them or mark them as partial.
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind, HttpErrorKind::transport);
    EXPECT_EQ(got, "partial");
}

TEST(HttpClient, ServerSentEventsAndJsonLinesArriveAsSent) {
    FakeServer server;
    // The second event's text contains a line feed, which the format does not allow inside one
    // data line, so it goes out as two.
    server.on("GET", "/events",
              Reply::sse({testsupport::sse_event(R"({"delta":"Hel"})", "message"), testsupport::sse_event("lo\nthere")}));
    server.on("POST", "/api/pull", Reply::ndjson({R"({"status":"pulling"})", R"({"status":"success"})"}));

    std::vector<std::string> received;
    StreamHandlers handlers;
    handlers.on_chunk = [&](std::string_view chunk) {
        received.emplace_back(chunk);
        return true;
    };
    auto sse = client().stream(HttpRequest::get(server.url("/events")), handlers);
    ASSERT_TRUE(sse);
    EXPECT_EQ(sse->head.header("Content-Type"), "text/event-stream");
    std::string all;
    // The pieces are joined before comparing, since where the network cuts them is not fixed; only
    // the bytes and their order matter.
    for (const auto& p : received) all += p;
    EXPECT_EQ(all, "event: message\ndata: {\"delta\":\"Hel\"}\n\ndata: lo\ndata: there\n\n");

    auto lines = client().send(HttpRequest::post(server.url("/api/pull")).json_body(R"({"name":"m"})"));
    ASSERT_TRUE(lines);
    // The buffered call returns the lines untouched, each with its line feed; splitting and
    // parsing are left to the caller.
    EXPECT_EQ(lines->body, "{\"status\":\"pulling\"}\n{\"status\":\"success\"}\n");
    EXPECT_EQ(server.requests().back().body, R"({"name":"m"})");
}

TEST(HttpClient, ProxyFromTheEnvironment) {
    // Answers every path and repeats the request target, which shows what form of address the
    // client sent.
    FakeServer proxy([](const testsupport::Request& r) { return Reply::text(200, "via proxy " + r.target); });
    ::setenv("http_proxy", proxy.base_url().c_str(), 1);
    // Names under .invalid never resolve, so a reply can come only through the proxy. The shared
    // client may already have been used by other tests, so the variable has to be read for this
    // request and not once at creation.
    auto r = client().send(HttpRequest::get("http://service.invalid/path?q=1"));
    ::unsetenv("http_proxy");
    // Checked after the variable is removed, so a failure here does not leave later tests talking
    // to a proxy that is gone.
    ASSERT_TRUE(r) << r.error().message;
    // A proxy receives the full address as target, where a direct request would send just
    // /path?q=1.
    EXPECT_EQ(r->body, "via proxy http://service.invalid/path?q=1");
}

TEST(HttpStatusText, StandardPhraseOrUnknown) {
    // 299, 529 and 599 have no standard phrase. They get the placeholder and not the phrase of a
    // neighbour or of their class.
    const struct {
        long code;
        std::string text;
    } cases[] = {
        {200, "200 OK"},
        {400, "400 Bad Request"},
        {404, "404 Not Found"},
        {418, "418 I'm a teapot"},
        {429, "429 Too Many Requests"},
        {511, "511 Network Authentication Required"},
        {529, "529 <unknown status code>"},
        {599, "599 <unknown status code>"},
        {299, "299 <unknown status code>"},
    };
    for (const auto& c : cases) EXPECT_EQ(http_status_text(c.code), c.text);
}

TEST(HttpStatusText, StatusFromTheWireWithoutAPhrase) {
    FakeServer server;
    // The empty second field sends a status line without a phrase, which the client must still
    // accept.
    server.on("GET", "/odd", Reply{599, "", {}, "odd"});
    auto r = client().send(HttpRequest::get(server.url("/odd")));
    ASSERT_TRUE(r);
    // The text is built from the number alone, so it does not matter what phrase the server sent.
    EXPECT_EQ(http_status_text(r->status), "599 <unknown status code>");
}

}  // namespace
}  // namespace vantrel::net
