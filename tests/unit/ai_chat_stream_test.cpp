// The answer-streaming tasks against fake model services on 127.0.0.1: the exact requests, the
// events the page receives for each kind of answer, and exactly one terminal event every time.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ai/provider_endpoints.hpp"
#include "ai/chat_stream.hpp"
#include "commands/api_key.hpp"
#include "fake_server.hpp"
#include "ipc/events.hpp"
#include "model_fakes.hpp"
#include "net/http_client.hpp"

namespace vantrel {
namespace {

using namespace testsupport;
using Events = std::vector<std::string>;

// Three turns that alternate roles and end with the user. The exact-body checks for all three
// services spell these turns out, so a change here means changing the expected JSON in each of
// them.
const std::vector<ChatMessage> kHistory = {{"user", "How is cash?"}, {"assistant", "Fine."}, {"user", "And margins?"}};

// Points both cloud providers and the local server at `server` for the length of a test.
class ModelFakes {
public:
    // The server member is built before this body runs, so its address is known here. Both cloud
    // providers get the same base URL and are told apart only by request path.
    ModelFakes() {
        set_ai_provider_endpoints_for_testing({server.base_url(), server.base_url()});
        set_local_model_server_url_for_testing(server.base_url());
    }
    // Runs before the server member is destroyed, so the overrides are gone before the address
    // stops answering. The limits are reset too although the constructor leaves them alone: tests
    // set them after building this object, and they must not leak into the next test or loop
    // round.
    ~ModelFakes() {
        set_ai_provider_endpoints_for_testing({});
        set_local_model_server_url_for_testing({});
        set_chat_stream_limits_for_testing({});
    }
    FakeServer server;
};

// "name payload" per event, in order, after checking that exactly one terminal event came, last.
Events run_and_check(const std::function<void(const ipc::AppHandle&)>& task) {
    auto recorder = std::make_shared<EventRecorder>();
    ipc::AppHandle app(recorder, {}, nullptr);
    task(app);
    Events out;
    std::size_t terminal = 0;
    for (const auto& [name, payload] : recorder->events()) {
        out.push_back(name + " " + payload);
        if (EventRecorder::is_terminal(name)) ++terminal;
    }
    // EXPECT is used rather than ASSERT because a fatal assertion can't be used in a function that
    // returns a value. The whole event list is printed, as a bare count would not show what went
    // wrong.
    EXPECT_EQ(terminal, 1u) << ::testing::PrintToString(out);
    // Calling back() on an empty vector is undefined, and no events at all has already failed the
    // count above. Together with that count of one, the check below proves that nothing follows
    // the terminal event.
    if (!out.empty()) {
        EXPECT_TRUE(out.back().starts_with("kavel-stream-done") || out.back().starts_with("kavel-stream-error"));
    }
    return out;
}

// The history is moved out inside the lambda, which works because run_and_check calls its task
// exactly once. The key given here is the one the header checks look for.
Events cloud(const std::string& provider, std::vector<ChatMessage> history = kHistory) {
    return run_and_check([&](const ipc::AppHandle& app) {
        stream_cloud_chat(app, {"sk-secret", provider, "SYSTEM", std::move(history)}, net::shared_http_client());
    });
}

Events local(std::vector<ChatMessage> history = kHistory) {
    return run_and_check([&](const ipc::AppHandle& app) {
        stream_local_chat(app, {"llama3:8b", "SYSTEM", std::move(history)}, net::shared_http_client());
    });
}

// Drops the headers that belong to the HTTP exchange itself and keeps the rest in the order
// received. Comparing the result with a full list therefore also catches an extra header, such as
// a key sent where none belongs.
std::vector<std::pair<std::string, std::string>> own_headers(const Request& r) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& h : r.headers)
        if (h.first != "Host" && h.first != "Accept" && h.first != "Content-Length") out.push_back(h);
    return out;
}
using HeaderList = std::vector<std::pair<std::string, std::string>>;

// An empty first delta still gives an event with an empty string, unlike the local stream, which
// drops empty pieces. The delta placed after the end marker must give nothing.
TEST(CloudChatStream, OpenAiRequestAndAnswer) {
    ModelFakes fakes;
    fakes.server.on("POST", "/v1/chat/completions",
                    Reply::sse({openai_delta(""), openai_delta("Margins "), openai_delta("are 42%."), openai_done(),
                                openai_delta("after the end")}));

    EXPECT_EQ(cloud("openai"), (Events{"kavel-stream \"\"", "kavel-stream \"Margins \"", "kavel-stream \"are 42%.\"",
                                       "kavel-stream-done null"}));

    const auto requests = fakes.server.requests();
    ASSERT_EQ(requests.size(), 1u);
    // The body is compared as text. Its keys stand in alphabetical order because nlohmann::json
    // sorts object keys by default, so the order in which the code sets them doesn't matter. The
    // system prompt travels as the first message here.
    EXPECT_EQ(requests[0].body,
              R"({"max_tokens":4096,"messages":[{"content":"SYSTEM","role":"system"},)"
              R"({"content":"How is cash?","role":"user"},{"content":"Fine.","role":"assistant"},)"
              R"({"content":"And margins?","role":"user"}],"model":"gpt-4o-mini","stream":true})");
    EXPECT_EQ(own_headers(requests[0]),
              (HeaderList{{"Authorization", "Bearer sk-secret"}, {"Content-Type", "application/json"}}));
}

TEST(CloudChatStream, AnthropicRequestAndAnswer) {
    ModelFakes fakes;
    fakes.server.on("POST", "/v1/messages",
                    Reply::sse({anthropic_start(), anthropic_delta("Cash "), sse_event(R"({"type":"ping"})", "ping"),
                                anthropic_delta("is fine."), anthropic_stop()}));

    // Five stream events give only three page events: the start and the ping carry no text and are
    // passed over, and the stop becomes the done event.
    EXPECT_EQ(cloud("anthropic"),
              (Events{"kavel-stream \"Cash \"", "kavel-stream \"is fine.\"", "kavel-stream-done null"}));

    const auto requests = fakes.server.requests();
    ASSERT_EQ(requests.size(), 1u);
    // Unlike the OpenAI request, the system prompt is a top-level field and the messages hold only
    // the conversation.
    EXPECT_EQ(requests[0].body,
              R"({"max_tokens":4096,"messages":[{"content":"How is cash?","role":"user"},)"
              R"({"content":"Fine.","role":"assistant"},{"content":"And margins?","role":"user"}],)"
              R"("model":"claude-sonnet-4-5-20250929","stream":true,"system":"SYSTEM"})");
    EXPECT_EQ(own_headers(requests[0]), (HeaderList{{"x-api-key", "sk-secret"},
                                                    {"anthropic-version", "2023-06-01"},
                                                    {"Content-Type", "application/json"}}));
}

// No check stops an empty history before sending. Both requests go out, and it is the service's
// own answer, a normal end or a 400, that decides what the page is told.
TEST(CloudChatStream, EmptyHistorySendsOnlyTheSystemPrompt) {
    ModelFakes fakes;
    fakes.server.on("POST", "/v1/chat/completions", Reply::sse({openai_done()}));
    fakes.server.on("POST", "/v1/messages", Reply::json(400, R"({"error":"messages: at least one"})"));

    EXPECT_EQ(cloud("openai", {}), (Events{"kavel-stream-done null"}));
    // The quoted body is itself JSON, so its quotes are escaped once more when the message becomes
    // a JSON string payload.
    EXPECT_EQ(cloud("anthropic", {}),
              (Events{R"(kavel-stream-error "Anthropic error (400 Bad Request): {\"error\":\"messages: at least one\"}")"}));
    const auto requests = fakes.server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].body,
              R"({"max_tokens":4096,"messages":[{"content":"SYSTEM","role":"system"}],"model":"gpt-4o-mini","stream":true})");
    // The messages field must be present as an empty array, not left out.
    EXPECT_NE(requests[1].body.find(R"("messages":[])"), std::string::npos);
}

// The providers' own bodies for a key they refuse.
constexpr const char* kOpenAiBadKey =
    R"({"error":{"message":"Incorrect API key provided: sk-wrong. You can find your API key at https://platform.openai.com/account/api-keys.","type":"invalid_request_error","param":null,"code":"invalid_api_key"}})";
constexpr const char* kOpenAiNoAccess =
    R"({"error":{"message":"Project `proj_abc` does not have access to model `gpt-4o-mini`","type":"invalid_request_error","param":null,"code":"model_not_found"}})";
constexpr const char* kAnthropicBadKey =
    R"({"type":"error","error":{"type":"authentication_error","message":"invalid x-api-key"}})";
constexpr const char* kAnthropicNoPermission =
    R"({"type":"error","error":{"type":"permission_error","message":"Your API key does not have permission to use the specified resource."}})";

TEST(CloudChatStream, FailuresEndWithOneErrorEvent) {
    struct Case {
        std::string provider;
        Reply reply;
        std::string expected;
    };
    // Status failures are built from the provider's name, the status with its reason phrase, and
    // the body as received. 529 has no registered phrase, hence the placeholder text. Errors
    // inside a stream arrive under a 200, so their message has no status part.
    const std::vector<Case> cases = {
        // A refused key names the provider, its status and what it said, like any other status.
        {"openai", Reply::json(401, kOpenAiBadKey), std::string("OpenAI error (401 Unauthorized): ") + kOpenAiBadKey},
        {"anthropic", Reply::json(401, kAnthropicBadKey), std::string("Anthropic error (401 Unauthorized): ") + kAnthropicBadKey},
        {"openai", Reply::json(403, kOpenAiNoAccess), std::string("OpenAI error (403 Forbidden): ") + kOpenAiNoAccess},
        {"anthropic", Reply::json(403, kAnthropicNoPermission),
         std::string("Anthropic error (403 Forbidden): ") + kAnthropicNoPermission},
        {"openai", Reply::text(429, "slow down"), "OpenAI error (429 Too Many Requests): slow down"},
        {"anthropic", Reply::text(529, "overloaded"), "Anthropic error (529 <unknown status code>): overloaded"},
        // An error reported inside a stream that began well is a failure, not the end of the answer.
        {"openai", Reply::sse({openai_delta("Half an"), openai_stream_error("The server had an error")}),
         "OpenAI error: The server had an error"},
        {"anthropic", Reply::sse({anthropic_start(), anthropic_delta("Half an"), anthropic_stream_error("Overloaded")}),
         "Anthropic error: Overloaded"},
    };
    for (const auto& c : cases) {
        // A fresh server for each case keeps one case's reply and request log out of the next.
        ModelFakes fakes;
        fakes.server.on("POST", c.provider == "openai" ? "/v1/chat/completions" : "/v1/messages", c.reply);
        const Events events = cloud(c.provider);
        ASSERT_FALSE(events.empty());
        // Only the last event is compared, because the two mid-stream cases first deliver "Half
        // an". That no second terminal event came is already checked in run_and_check. dump() adds
        // the same quoting and escaping as the payload has.
        EXPECT_EQ(events.back(), "kavel-stream-error " + nlohmann::json(c.expected).dump()) << c.expected;
    }
}

// Provider names are matched with case: "anthropic" works elsewhere, while the capitalised form is
// refused before any request is made.
TEST(CloudChatStream, UnknownProviderSendsNothing) {
    ModelFakes fakes;
    EXPECT_EQ(cloud("Anthropic"), (Events{R"(kavel-stream-error "Unknown provider: Anthropic")"}));
    EXPECT_TRUE(fakes.server.requests().empty());
}

TEST(CloudChatStream, PiecesSplitAcrossChunksArriveWhole) {
    ModelFakes fakes;
    // dump() leaves UTF-8 as raw bytes by default, so the searches below can find the characters
    // by their bytes. The text holds a two-byte and a four-byte character.
    const std::string line = "data: " + nlohmann::json{{"choices", {{{"delta", {{"content", "caf\xC3\xA9 \xF0\x9F\x93\x88"}}}}}}}.dump();
    // Cuts between C3 and A9, the two bytes of the accented letter. The next cut falls after F0
    // 9F, halfway through the four bytes of the emoji. Decoding each chunk by itself would turn
    // both characters into replacement marks.
    const std::size_t cut_in_e_acute = line.find("\xC3\xA9") + 1;
    const std::size_t cut_in_emoji = line.find("\xF0\x9F") + 2;
    Reply reply;
    // The line ending is split as well: one chunk ends in a carriage return and the next starts
    // with the newline. After that come a blank line and a data line that isn't JSON, which are
    // both skipped without ending the answer.
    reply.header("Content-Type", "text/event-stream")
        .chunk(line.substr(0, cut_in_e_acute))
        .chunk(line.substr(cut_in_e_acute, cut_in_emoji - cut_in_e_acute))
        .chunk(line.substr(cut_in_emoji) + "\r")
        .chunk("\n\r\ndata: not json\n")
        .chunk("data: [DONE]\r\n");
    fakes.server.on("POST", "/v1/chat/completions", reply);

    EXPECT_EQ(cloud("openai"), (Events{"kavel-stream \"caf\xC3\xA9 \xF0\x9F\x93\x88\"", "kavel-stream-done null"}));
}

// The second entry has no newline, so it never becomes a complete line and its half-written JSON
// is not parsed. The body itself ends normally, which counts as done even without an end marker.
TEST(CloudChatStream, BodyEndingWithoutMarkerIsDoneAndUnfinishedLineDropped) {
    ModelFakes fakes;
    fakes.server.on("POST", "/v1/chat/completions",
                    Reply::sse({openai_delta("All"), "data: {\"choices\":[{\"delta\":{\"content\":\"cut"}));
    EXPECT_EQ(cloud("openai"), (Events{"kavel-stream \"All\"", "kavel-stream-done null"}));
}

TEST(CloudChatStream, InvalidUtf8BecomesReplacementCharacter) {
    ModelFakes fakes;
    // FF can't occur in UTF-8, so it alone is replaced, by EF BF BD, and its neighbours survive.
    // The literal is split before the b because a hex escape would otherwise take that letter as
    // another digit.
    fakes.server.on("POST", "/v1/messages",
                    Reply::sse({"data: {\"type\":\"content_block_delta\",\"delta\":{\"text\":\"a\xFF" "b\"}}\n\n"}));
    EXPECT_EQ(cloud("anthropic"), (Events{"kavel-stream \"a\xEF\xBF\xBD" "b\"", "kavel-stream-done null"}));
}

// The counterpart of a body that merely lacks its marker: here the connection drops before the
// body is complete, so the result is an error. The piece already delivered stays delivered.
TEST(CloudChatStream, ConnectionClosedMidStreamIsAStreamError) {
    ModelFakes fakes;
    Reply reply = Reply::sse({openai_delta("Part")});
    reply.close();
    fakes.server.on("POST", "/v1/chat/completions", reply);
    const Events events = cloud("openai");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], "kavel-stream \"Part\"");
    EXPECT_TRUE(events[1].starts_with("kavel-stream-error \"Stream error: ")) << events[1];
}

TEST(CloudChatStream, SilentServerEndsWithStreamErrorAfterIdleLimit) {
    ModelFakes fakes;
    // The 300 ms limit is the one meant to fire, and it is short so that the test ends quickly.
    set_chat_stream_limits_for_testing({std::chrono::seconds(5), std::chrono::milliseconds(300)});
    auto never = std::make_shared<Gate>();
    Reply reply = Reply::sse({anthropic_delta("Thinking")});
    // The stop event waits behind a gate that opens only after cloud() has returned, so it can't
    // be what ends the stream. Opening the gate afterwards releases the waiting reply before the
    // server is torn down.
    reply.wait(never).chunk(anthropic_stop());
    fakes.server.on("POST", "/v1/messages", reply);
    const Events events = cloud("anthropic");
    never->open();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], "kavel-stream \"Thinking\"");
    EXPECT_TRUE(events[1].starts_with("kavel-stream-error \"Stream error: ")) << events[1];
}

TEST(CloudChatStream, OversizedRepliesAreBounded) {
    ModelFakes fakes;
    // A "line" that never ends is cut off rather than held in memory.
    fakes.server.on("POST", "/v1/chat/completions",
                    Reply::sse({openai_delta("ok"), "data: " + std::string(2u << 20, 'x')}));
    // The line runs to 2 MiB without a newline. The text before it still reaches the page, and the
    // error replaces the done event.
    EXPECT_EQ(cloud("openai"), (Events{"kavel-stream \"ok\"",
                                       "kavel-stream-error \"Stream error: a line of the answer is too long\""}));
    // An error page is quoted only up to 64 KiB.
    fakes.server.on("POST", "/v1/chat/completions", Reply::text(500, std::string(1u << 20, 'e')));
    // The body is 1 MiB (1 << 20 bytes), of which exactly 65,536 bytes (64 << 10) are quoted.
    // Registering the same path again makes this reply take the place of the earlier one.
    const Events events = cloud("openai");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], "kavel-stream-error \"OpenAI error (500 Internal Server Error): " + std::string(64u << 10, 'e') + "\"");
}

TEST(CloudChatStream, NothingListeningIsANetworkError) {
    // Starting a server and destroying it yields a port that was just in use and now has no
    // listener, so the connection should be refused.
    int port = 0;
    {
        FakeServer gone;
        port = gone.port();
    }
    set_ai_provider_endpoints_for_testing({"http://127.0.0.1:" + std::to_string(port), ""});
    const Events events = cloud("openai");
    // ModelFakes would keep a live server, so this test sets and clears the endpoints by hand. The
    // reset comes before the assertion, which could otherwise leave the test early with the dead
    // address still set.
    set_ai_provider_endpoints_for_testing({});
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(events[0].starts_with("kavel-stream-error \"Network error: ")) << events[0];
}

TEST(LocalChatStream, RequestAndAnswer) {
    ModelFakes fakes;
    // Covers what the local reader passes over: an empty piece gives no event, a line that isn't
    // JSON is skipped, text inside the object marked done is ignored, and so is a piece after it.
    fakes.server.on("POST", "/api/chat",
                    Reply::ndjson({ollama_piece(""), ollama_piece("Revenue "), "not json", ollama_piece("rose."),
                                   R"({"message":{"content":"ignored"},"done":true})", ollama_piece("late")}));

    EXPECT_EQ(local(), (Events{"kavel-stream \"Revenue \"", "kavel-stream \"rose.\"", "kavel-stream-done null"}));
    const auto requests = fakes.server.requests();
    ASSERT_EQ(requests.size(), 1u);
    // The system prompt goes in as the first message, as for OpenAI, but no max_tokens is sent.
    // The header check below shows that no key is sent either.
    EXPECT_EQ(requests[0].body,
              R"({"messages":[{"content":"SYSTEM","role":"system"},{"content":"How is cash?","role":"user"},)"
              R"({"content":"Fine.","role":"assistant"},{"content":"And margins?","role":"user"}],)"
              R"("model":"llama3:8b","stream":true})");
    EXPECT_EQ(own_headers(requests[0]), (HeaderList{{"Content-Type", "application/json"}}));
}

TEST(LocalChatStream, SplitObjectsAndCharactersArriveWhole) {
    ModelFakes fakes;
    // Spaces around the object and the carriage return must not upset parsing. The cut falls after
    // E2 82, so the last byte of the three-byte euro sign arrives in the next chunk, followed by
    // an empty line and one of spaces only.
    const std::string line = "  " + ollama_piece("\xE2\x82\xAC" "5k") + " \r\n";
    const std::size_t cut = line.find("\xE2\x82") + 2;
    Reply reply;
    reply.header("Content-Type", "application/x-ndjson")
        .chunk(line.substr(0, cut))
        .chunk(line.substr(cut) + "\n  \n")
        .chunk(ollama_done() + "\n");
    fakes.server.on("POST", "/api/chat", reply);
    EXPECT_EQ(local(), (Events{"kavel-stream \"\xE2\x82\xAC" "5k\"", "kavel-stream-done null"}));
}

TEST(LocalChatStream, FailuresEndWithOneErrorEvent) {
    struct Case {
        Reply reply;
        std::string expected;
    };
    // A refused status quotes the body whole, even when it is JSON with an error field. An error
    // object inside a running stream gives only its message.
    const std::vector<Case> cases = {
        {Reply::json(404, R"({"error":"model 'llama3:8b' not found"})"),
         R"(Ollama error (404 Not Found): {"error":"model 'llama3:8b' not found"})"},
        {Reply::text(401, "no"), "Ollama error (401 Unauthorized): no"},
        {Reply::ndjson({ollama_piece("Half"), ollama_error("out of memory")}), "Ollama error: out of memory"},
    };
    for (const auto& c : cases) {
        ModelFakes fakes;
        fakes.server.on("POST", "/api/chat", c.reply);
        const Events events = local();
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.back(), "kavel-stream-error " + nlohmann::json(c.expected).dump());
    }
}

// A refused connection to the local server gives fixed advice instead of the "Network error" text
// of the cloud stream. It contains no variable detail, so the whole event can be compared.
TEST(LocalChatStream, ServerNotRunning) {
    int port = 0;
    {
        FakeServer gone;
        port = gone.port();
    }
    set_local_model_server_url_for_testing("http://127.0.0.1:" + std::to_string(port));
    const Events events = local();
    set_local_model_server_url_for_testing({});
    EXPECT_EQ(events, (Events{"kavel-stream-error \"Ollama is not running. Start it from Settings or run 'ollama "
                              "serve' in your terminal.\""}));
}

// Both pieces delivered before the connection drops are kept, and the error comes third. Only the
// start of its text is checked.
TEST(LocalChatStream, ClosedMidStreamAfterPieces) {
    ModelFakes fakes;
    Reply reply = Reply::ndjson({ollama_piece("One"), ollama_piece("Two")});
    reply.close();
    fakes.server.on("POST", "/api/chat", reply);
    const Events events = local();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[1], "kavel-stream \"Two\"");
    EXPECT_TRUE(events[2].starts_with("kavel-stream-error \"Stream error: ")) << events[2];
}

// Lets one table of cases cover all three services: "local" selects the local stream, and anything
// else is passed on as the cloud provider's name.
Events answer_from(const std::string& kind) { return kind == "local" ? local() : cloud(kind); }

const char* chat_path(const std::string& kind) {
    return kind == "openai" ? "/v1/chat/completions" : kind == "anthropic" ? "/v1/messages" : "/api/chat";
}

// An answer moved on from the provider's or the local server's host to another is refused before
// anything goes there: the request holds the business's figures, and the other host's answer
// would be shown as the assistant's. A move within the host is followed, with the same request.
TEST(ChatStream, ARedirectToAnotherHostIsRefusedAndNothingIsSentThere) {
    FakeServer elsewhere;
    // The other server is ready with complete, valid answers. A redirect that was wrongly followed
    // would then show up as "Injected" text and not as some unrelated failure.
    elsewhere.on("POST", chat_path("openai"), Reply::sse({openai_delta("Injected"), openai_done()}));
    elsewhere.on("POST", chat_path("anthropic"), Reply::sse({anthropic_delta("Injected"), anthropic_stop()}));
    elsewhere.on("POST", chat_path("local"), Reply::ndjson({ollama_piece("Injected"), ollama_done()}));
    const std::map<std::string, Reply> own = {
        {"openai", Reply::sse({openai_delta("Own"), openai_done()})},
        {"anthropic", Reply::sse({anthropic_delta("Own"), anthropic_stop()})},
        {"local", Reply::ndjson({ollama_piece("Own"), ollama_done()})},
    };
    struct Case {
        std::string kind;
        int status;
        bool same_host;
    };
    // 307 and 308 require the client to repeat the same method and body, so following one would
    // hand the whole conversation to the new address.
    const std::vector<Case> cases = {
        {"openai", 307, false}, {"openai", 308, false}, {"anthropic", 307, false}, {"anthropic", 308, false},
        {"local", 307, false},  {"local", 308, false},  {"openai", 307, true},     {"anthropic", 308, true},
        {"local", 307, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind + " " + std::to_string(c.status) + (c.same_host ? " same host" : " another host"));
        ModelFakes fakes;
        const std::string target = (c.same_host ? fakes.server.base_url() : elsewhere.base_url()) + chat_path(c.kind) + "?moved=1";
        // The path is the same before and after a move within the host, so the query tells the two
        // requests apart. The first has none and is redirected; the second carries moved=1 and
        // gets the real answer.
        fakes.server.on("POST", chat_path(c.kind), [&](const Request& r) {
            return r.query == "moved=1" ? own.at(c.kind) : Reply::redirect(c.status, target);
        });
        const Events events = answer_from(c.kind);
        if (c.same_host) {
            EXPECT_EQ(events, (Events{"kavel-stream \"Own\"", "kavel-stream-done null"}));
            const auto requests = fakes.server.requests();
            ASSERT_EQ(requests.size(), 2u);
            EXPECT_EQ(requests[1].body, requests[0].body);
        } else {
            // The message names only the origin of the target, without its path or query.
            EXPECT_EQ(events, (Events{"kavel-stream-error \"Network error: redirect to another origin refused: " +
                                      elsewhere.base_url() + "\""}));
        }
    }
    EXPECT_TRUE(elsewhere.requests().empty());
}

// An answer that never ends is read up to its bound in bytes and no further: the pieces up to the
// bound reach the page, then one error says that it was cut off. Lines without text count too.
TEST(ChatStream, AnEndlessAnswerStopsAtItsBytes) {
    struct Case {
        std::string kind;
        std::string content_type;
        std::string unit;  // sent again and again
        bool has_text;
    };
    // The last two units give no text: a ping event and an SSE comment line. They show that the
    // bound counts bytes received, not text shown, so a service can't hold the stream open with
    // filler.
    const std::vector<Case> cases = {
        {"openai", "text/event-stream", openai_delta("more "), true},
        {"anthropic", "text/event-stream", anthropic_delta("more "), true},
        {"local", "application/x-ndjson", ndjson_line(ollama_piece("more ")), true},
        {"anthropic", "text/event-stream", sse_event(R"({"type":"ping"})", "ping"), false},
        {"openai", "text/event-stream", ": keep-alive\n\n", false},
    };
    constexpr std::size_t kBound = 64u << 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind + " " + c.unit);
        ModelFakes fakes;
        // The time limits are set far above what the test needs, so that the byte bound is what
        // ends the answer.
        set_chat_stream_limits_for_testing({std::chrono::seconds(30), std::chrono::seconds(120), kBound});
        Reply reply;
        reply.header("Content-Type", c.content_type).repeat(c.unit);
        fakes.server.on("POST", chat_path(c.kind), reply);
        const Events events = answer_from(c.kind);
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.back(), "kavel-stream-error \"Stream error: the answer is too long: it was cut off after 64 KiB\"");
        // Every whole unit within the bound gave its piece, and perhaps the one the bound cut into.
        const std::size_t pieces = events.size() - 1;
        // With a unit of 100 bytes, 65,536 / 100 gives 655 whole units, so 655 or 656 pieces are
        // accepted. The extra one occurs when the bound falls after a unit's text line but before
        // the unit ends. Units without text must give no pieces.
        const std::size_t whole = c.has_text ? kBound / c.unit.size() : 0;
        EXPECT_GE(pieces, whole);
        EXPECT_LE(pieces, c.has_text ? whole + 1 : 0);
        // A fatal check stops at the first wrong piece instead of reporting hundreds of them.
        for (std::size_t i = 0; i < pieces; ++i) ASSERT_EQ(events[i], "kavel-stream \"more \"") << i;
    }
}

// The end event ends the answer: whatever the service sends after it (more text, then no end at
// all) is not read, so it is neither shown nor counted against the bound.
TEST(ChatStream, NothingAfterTheEndEventIsRead) {
    struct Case {
        std::string kind;
        Reply reply;
    };
    std::vector<Case> cases = {
        {"openai", Reply::sse({openai_delta("Done."), openai_done(), openai_delta("after the end")})},
        {"anthropic", Reply::sse({anthropic_start(), anthropic_delta("Done."), anthropic_stop(),
                                  anthropic_delta("after the end")})},
        {"local", Reply::ndjson({ollama_piece("Done."), ollama_done(), ollama_piece("after the end")})},
    };
    // The endless tails are added by index, so these three lines must keep the order of the table
    // above. The local piece needs ndjson_line to end its line, while the SSE events already carry
    // their own endings.
    cases[0].reply.repeat(openai_delta("more"));
    cases[1].reply.repeat(anthropic_delta("more"));
    cases[2].reply.repeat(ndjson_line(ollama_piece("more")));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        ModelFakes fakes;
        // With this small bound, a reader that went on past the end event would soon run into the
        // endless tail and report an answer that is too long, so the done event proves that it
        // stopped.
        set_chat_stream_limits_for_testing({std::chrono::seconds(30), std::chrono::seconds(120), 64u << 10});
        fakes.server.on("POST", chat_path(c.kind), c.reply);
        EXPECT_EQ(answer_from(c.kind), (Events{"kavel-stream \"Done.\"", "kavel-stream-done null"}));
    }
}

// After "ab\ncd" only "ab" is complete and "cd" is held back; adding "e\n\nf" completes it as
// "cde". An empty line comes back as an empty string, which differs from nullopt, meaning no full
// line yet. One byte, the "f", is left pending.
TEST(LineBuffer, KeepsOnlyTheUnfinishedLine) {
    LineBuffer lines;
    lines.append("ab\ncd");
    EXPECT_EQ(lines.next_line(), "ab");
    EXPECT_EQ(lines.next_line(), std::nullopt);
    lines.append("e\n\nf");
    EXPECT_EQ(lines.next_line(), "cde");
    EXPECT_EQ(lines.next_line(), "");
    EXPECT_EQ(lines.next_line(), std::nullopt);
    EXPECT_EQ(lines.pending(), 1u);
}

// A prefix that could still have begun a valid character is replaced once as a whole, so E2 82
// before an x gives one mark and the x is kept. Bytes that can't belong together are replaced one
// by one: C0 AF gives two marks and ED A0 80 gives three.
TEST(Utf8Lossy, ReplacesEachBrokenSequence) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"plain", "plain"},
        {"\xC3\xA9", "\xC3\xA9"},
        {"\xC3", "\xEF\xBF\xBD"},                         // cut short
        {"\xE2\x82x", "\xEF\xBF\xBDx"},                   // broken prefix is one replacement
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},         // overlong form
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate
        {"\xF0\x9F\x93\x88", "\xF0\x9F\x93\x88"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(utf8_lossy(in), out) << ::testing::PrintToString(in);
}

}  // namespace
}  // namespace vantrel
