// verify_api_key against fake providers on 127.0.0.1: the exact requests, and the sentence or
// failure text for each kind of answer.

#include <gtest/gtest.h>

#include <functional>

#include "ai/provider_endpoints.hpp"
#include "commands/api_key.hpp"
#include "fake_server.hpp"
#include "net/http_client.hpp"

namespace vantrel {
namespace {

using testsupport::FakeServer;
using testsupport::Reply;
using testsupport::Request;
using net::http_status_text;

// Points both providers at `server` for the length of a test.
class ProviderFake {
public:
    explicit ProviderFake(FakeServer::Handler handler) : server(std::move(handler)) {
        set_ai_provider_endpoints_for_testing({server.base_url(), server.base_url()});
    }
    ~ProviderFake() { set_ai_provider_endpoints_for_testing({}); }
    FakeServer server;
};

Reply status(int code, std::string reason, std::string body = "") { return Reply{code, std::move(reason), {}, std::move(body)}; }

std::string verify(const std::string& provider, const std::string& key) {
    auto r = verify_api_key(provider, key);
    return r ? "ok: " + *r : "error: " + r.error().text;
}

// Headers other than those the transport adds itself, as sent.
std::vector<std::pair<std::string, std::string>> own_headers(const Request& r) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& h : r.headers)
        if (h.first != "Host" && h.first != "Accept" && h.first != "Content-Length") out.push_back(h);
    return out;
}

using HeaderList = std::vector<std::pair<std::string, std::string>>;

TEST(VerifyApiKey, SendsTheProvidersExactRequests) {
    ProviderFake fake([](const Request&) { return status(200, "OK", "{\"id\":\"x\"}"); });

    EXPECT_EQ(verify("openai", "sk-test-123"), "ok: OpenAI key verified successfully");
    EXPECT_EQ(verify("anthropic", "sk-ant-456"), "ok: Anthropic key verified successfully");

    const auto requests = fake.server.requests();
    ASSERT_EQ(requests.size(), 2u);
    const auto& openai = requests[0];
    EXPECT_EQ(openai.method, "POST");
    EXPECT_EQ(openai.target, "/v1/chat/completions");
    EXPECT_EQ(openai.body, R"({"max_tokens":3,"messages":[{"content":"Say OK","role":"user"}],"model":"gpt-4o-mini"})");
    EXPECT_EQ(own_headers(openai), (HeaderList{{"Authorization", "Bearer sk-test-123"}, {"Content-Type", "application/json"}}));
    EXPECT_EQ(openai.header("Content-Length"), std::to_string(openai.body.size()));
    EXPECT_TRUE(openai.raw.starts_with("POST /v1/chat/completions HTTP/1.1\r\n")) << openai.raw;

    const auto& anthropic = requests[1];
    EXPECT_EQ(anthropic.method, "POST");
    EXPECT_EQ(anthropic.target, "/v1/messages");
    EXPECT_EQ(anthropic.body,
              R"({"max_tokens":3,"messages":[{"content":"Say OK","role":"user"}],"model":"claude-haiku-4-5-20251001"})");
    EXPECT_EQ(own_headers(anthropic), (HeaderList{{"x-api-key", "sk-ant-456"},
                                                  {"anthropic-version", "2023-06-01"},
                                                  {"Content-Type", "application/json"}}));
}

TEST(VerifyApiKey, JudgesTheAnswerByItsStatus) {
    int next_status = 200;
    std::string next_reason, next_body;
    ProviderFake fake([&](const Request&) { return status(next_status, next_reason, next_body); });
    const struct {
        std::string provider;
        int code;
        std::string reason, body, expected;
    } cases[] = {
        {"openai", 200, "OK", "not json at all", "ok: OpenAI key verified successfully"},
        {"anthropic", 204, "No Content", "", "ok: Anthropic key verified successfully"},
        // A refused key names the provider, its status and what it said.
        {"openai", 401, "Unauthorized",
         R"({"error":{"message":"Incorrect API key provided: sk-k.","type":"invalid_request_error","code":"invalid_api_key"}})",
         R"(error: OpenAI error (401 Unauthorized): {"error":{"message":"Incorrect API key provided: sk-k.","type":"invalid_request_error","code":"invalid_api_key"}})"},
        {"anthropic", 401, "Unauthorized", R"({"type":"error","error":{"type":"authentication_error","message":"invalid x-api-key"}})",
         R"(error: Anthropic error (401 Unauthorized): {"type":"error","error":{"type":"authentication_error","message":"invalid x-api-key"}})"},
        {"anthropic", 403, "Forbidden",
         R"({"type":"error","error":{"type":"permission_error","message":"Your API key does not have permission to use the specified resource."}})",
         R"(error: Anthropic error (403 Forbidden): {"type":"error","error":{"type":"permission_error","message":"Your API key does not have permission to use the specified resource."}})"},
        {"anthropic", 429, "Too Many Requests", "slow down",
         "error: Rate limited. Key is valid but please try again later."},
        {"anthropic", 403, "Nope", R"({"type":"error"})", R"(error: Anthropic error (403 Forbidden): {"type":"error"})"},
        {"anthropic", 529, "Overloaded", "overloaded",
         "error: Anthropic error (529 <unknown status code>): overloaded"},
        {"openai", 400, "Whatever The Server Says", "line 1\nline 2",
         "error: OpenAI error (400 Bad Request): line 1\nline 2"},
        {"openai", 500, "", "", "error: OpenAI error (500 Internal Server Error): "},
    };
    for (const auto& c : cases) {
        next_status = c.code;
        next_reason = c.reason;
        next_body = c.body;
        EXPECT_EQ(verify(c.provider, "sk-k"), c.expected) << c.code;
    }
}

TEST(VerifyApiKey, AnErrorBodyThatCannotBeReadCountsAsEmpty) {
    ProviderFake fake([](const Request& r) {
        // The body breaks off after its first chunk.
        if (r.target == "/v1/messages") return Reply{403}.chunk("partial").close();
        // Past the size the command is willing to hold.
        return Reply::text(500, std::string((1u << 20) + 1, 'x'));
    });
    EXPECT_EQ(verify("anthropic", "sk-ant"), "error: Anthropic error (403 Forbidden): ");
    EXPECT_EQ(verify("openai", "sk-oa"), "error: OpenAI error (500 Internal Server Error): ");
}

TEST(VerifyApiKey, FollowsRedirectsAndKeepsTheKeyAtHome) {
    FakeServer elsewhere([](const Request&) { return status(200, "OK"); });
    ProviderFake fake([&](const Request& r) {
        if (r.target == "/v1/messages") return Reply{307, "Temporary Redirect", {{"Location", "/v2/messages"}}, ""};
        if (r.target == "/v2/messages") return status(401, "Unauthorized");
        if (r.target == "/v1/chat/completions")
            return Reply{308, "Permanent Redirect", {{"Location", elsewhere.base_url() + "/moved"}}, ""};
        return status(404, "Not Found");
    });

    // Same origin: the request is repeated with its key, and the final status is judged.
    EXPECT_EQ(verify("anthropic", "sk-ant"), "error: Anthropic error (401 Unauthorized): ");
    auto requests = fake.server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].method, "POST");
    EXPECT_EQ(requests[1].header("x-api-key"), "sk-ant");
    EXPECT_EQ(requests[1].body, requests[0].body);

    // Another origin: followed, but without the key.
    EXPECT_EQ(verify("openai", "sk-oa"), "ok: OpenAI key verified successfully");
    const auto moved = elsewhere.requests();
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0].target, "/moved");
    EXPECT_FALSE(moved[0].has_header("Authorization"));
    EXPECT_EQ(moved[0].header("Content-Type"), "application/json");
}

TEST(VerifyApiKey, RefusesBeforeSendingAnything) {
    ProviderFake fake([](const Request&) { return status(200, "OK"); });
    EXPECT_EQ(verify("OpenAI", "sk"), "error: Unknown provider: OpenAI");
    EXPECT_EQ(verify(" openai", "sk"), "error: Unknown provider:  openai");
    EXPECT_EQ(verify("", "sk"), "error: Unknown provider: ");
    EXPECT_EQ(verify("openai", "sk-line\r\nX-Injected: 1"),
              "error: Network error: invalid value for header Authorization: control characters are not allowed");
    EXPECT_EQ(verify("anthropic", "sk-tab\tkey"),
              "error: Network error: invalid value for header x-api-key: control characters are not allowed");
    EXPECT_TRUE(fake.server.requests().empty());
}

TEST(VerifyApiKey, NoAnswerIsANetworkError) {
    int port = 0;
    {
        FakeServer closed([](const Request&) { return status(200, "OK"); });
        port = closed.port();
    }
    set_ai_provider_endpoints_for_testing({"http://127.0.0.1:" + std::to_string(port), ""});
    const std::string result = verify("openai", "sk");
    set_ai_provider_endpoints_for_testing({});
    EXPECT_TRUE(result.starts_with("error: Network error: ")) << result;
}

TEST(HttpStatusText, OwnReasonPhrases) {
    EXPECT_EQ(http_status_text(400), "400 Bad Request");
    EXPECT_EQ(http_status_text(403), "403 Forbidden");
    EXPECT_EQ(http_status_text(418), "418 I'm a teapot");
    EXPECT_EQ(http_status_text(503), "503 Service Unavailable");
    EXPECT_EQ(http_status_text(529), "529 <unknown status code>");
    EXPECT_EQ(http_status_text(299), "299 <unknown status code>");
}

}  // namespace
}  // namespace vantrel
