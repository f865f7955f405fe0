// Model downloads through the fake model server: progress lines cut at any chunk boundary, the
// payloads' key orders, an error line ending the download as a failure, a refused pull, a server
// that is not there and a body that breaks off.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ipc/events.hpp"
#include "local_model/pull.hpp"
#include "local_model_fakes.hpp"
#include "model_fakes.hpp"

namespace vantrel {
namespace {

using testsupport::EventRecorder;
using testsupport::Reply;
using Events = std::vector<EventRecorder::Event>;

// Feeds scripted replies from the fake model server's /api/pull to two downloads,
// pull_ollama_model and download_dorro_model, and compares the events and the final result. A test
// calls serve() first, then pull() or download(), which reduce the result to "ok" or the error
// text. Both downloads read the same lines but send different event names and key orders, and only
// the first has an error event. Whole event lists are compared, so an extra event fails a test as
// surely as a lost one.
struct PullTest : ::testing::Test {
    testsupport::RuntimeFixture f;
    std::shared_ptr<EventRecorder> recorder = std::make_shared<EventRecorder>();
    // Keeps the recorder it was built with. Tests that run both downloads give app a new recorder
    // in between, so that the second list starts empty.
    ipc::AppHandle app{recorder, f.dir.path(), nullptr};

    // The reply stays registered, so one serve() answers a pull() and a later download() alike.
    void serve(Reply reply) { f.model.server().on("POST", "/api/pull", std::move(reply)); }
    std::string pull(const std::string& model = "phi3:mini") {
        auto r = local_model::pull_ollama_model(f.runtime(), app, model);
        return r ? "ok" : r.error();
    }
    std::string download() {
        auto r = local_model::download_dorro_model(f.runtime(), app);
        return r ? "ok" : r.error();
    }
};

TEST_F(PullTest, RelaysEveryCompleteLineInOrder) {
    // The first cut falls inside the value "downloading" and the second inside the key "total", so
    // a line has to be put together across three chunks. Blank lines and "not json" give no event,
    // while {} is valid and gives one with an empty status and null counts. The line feeds next to
    // raw literals are ordinary strings, because a raw literal would keep \n as two characters.
    serve(Reply::json(200, "")
              .chunk(R"({"status":"pulling manifest"})" "\n" R"({"status":"down)")
              .chunk(R"(loading","completed":5,"to)")
              .chunk(R"(tal":10})" "\n\n   \nnot json\n{}\n")
              .chunk(R"({"status":"success"})"));  // no final line feed: never reported
    EXPECT_EQ(pull(), "ok");
    EXPECT_EQ(recorder->events(), (Events{
                                      {"ollama-pull-progress", R"({"status":"pulling manifest","completed":null,"total":null})"},
                                      {"ollama-pull-progress", R"({"status":"downloading","completed":5,"total":10})"},
                                      {"ollama-pull-progress", R"({"status":"","completed":null,"total":null})"},
                                      {"ollama-pull-done", "null"},
                                  }));
    const auto sent = f.model.server().requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].body, R"({"name":"phi3:mini","stream":true})");
}

TEST(PullProgress, CountsAreNonNegativeIntegersOnly) {
    // 18446744073709551615 is the largest unsigned 64-bit number and must come back digit for
    // digit; a double would round it. A fraction, a negative number or a number in quotes becomes
    // null, a status that is not text becomes empty, and an array counts as an object without
    // keys.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"({"status":"x","completed":3,"total":18446744073709551615})",
         R"({"status":"x","completed":3,"total":18446744073709551615})"},
        {R"({"completed":1.5,"total":-1})", R"({"status":"","completed":null,"total":null})"},
        {R"({"status":7,"completed":"3","total":null})", R"({"status":"","completed":null,"total":null})"},
        {R"([1,2])", R"({"status":"","completed":null,"total":null})"},
    };
    for (const auto& [line, payload] : cases) EXPECT_EQ(local_model::progress_payload(line, false), payload) << line;
    // The flag picks the key order: false writes status, completed, total as the ordinary pull
    // does, true the alphabetical order of the assistant's download.
    EXPECT_EQ(local_model::progress_payload(R"({"status":"s","completed":1,"total":2})", true),
              R"({"completed":1,"status":"s","total":2})");
}

TEST_F(PullTest, TheAssistantsDownloadWritesKeysAlphabetically) {
    serve(Reply::ndjson({R"({"status":"pulling","completed":1,"total":4})"}));
    EXPECT_EQ(download(), "ok");
    EXPECT_EQ(recorder->events(), (Events{
                                      {"dorro-download-progress", R"({"completed":1,"status":"pulling","total":4})"},
                                      {"dorro-download-complete", "null"},
                                  }));
    // This download takes no model name from its caller; it asks for one fixed tag.
    EXPECT_EQ(f.model.server().requests().at(0).body, R"({"name":"llama3.2:3b","stream":true})");
}

// The server reports a failed pull as a line with `error`; the download is over and the model is
// not there, so no done event may follow (the settings would save a model that never arrived).
TEST_F(PullTest, AnErrorLineEndsTheDownloadAsAFailure) {
    // The success line after the error must not be relayed: reading ends at the error.
    serve(Reply::ndjson({R"({"status":"pulling manifest"})", R"({"error":"pull model manifest: file does not exist"})",
                         R"({"status":"success"})"}));
    EXPECT_EQ(pull(), "Pull failed: pull model manifest: file does not exist");
    // The error event's payload is a JSON string, hence the quotes inside the raw literal, and its
    // text equals the returned error.
    EXPECT_EQ(recorder->events(),
              (Events{
                  {"ollama-pull-progress", R"({"status":"pulling manifest","completed":null,"total":null})"},
                  {"ollama-pull-error", R"("Pull failed: pull model manifest: file does not exist")"},
              }));

    auto dorro = std::make_shared<EventRecorder>();
    app = ipc::AppHandle{dorro, f.dir.path(), nullptr};
    EXPECT_EQ(download(), "Model download failed: pull model manifest: file does not exist");
    // The assistant's download has no error event. Its caller learns of the failure from the
    // returned error alone.
    EXPECT_EQ(dorro->events(), (Events{{"dorro-download-progress", R"({"completed":null,"status":"pulling manifest","total":null})"}}));
}

TEST_F(PullTest, ARefusedPullQuotesTheServersBody) {
    serve(Reply::text(404, R"({"error":"model \"nope\" not found"})"));
    // The reply's body is quoted whole, as it came, without picking the error field out of the
    // JSON.
    EXPECT_EQ(pull("nope"), R"(Pull failed: {"error":"model \"nope\" not found"})");
    // The body already holds \" around nope. Written as a JSON string, its backslash and its quote
    // are each escaped once more, which gives \\\".
    EXPECT_EQ(recorder->events(), (Events{{"ollama-pull-error", R"("Pull failed: {\"error\":\"model \\\"nope\\\" not found\"}")"}}));

    auto dorro = std::make_shared<EventRecorder>();
    app = ipc::AppHandle{dorro, f.dir.path(), nullptr};
    EXPECT_EQ(download(), R"(Model download failed: {"error":"model \"nope\" not found"})");
    EXPECT_TRUE(dorro->events().empty());
}

// Only the local server's own progress is the download's: a move to another host is refused
// before anything is asked there, for both downloads, and no event is sent.
TEST_F(PullTest, ARedirectToAnotherHostIsRefused) {
    testsupport::FakeServer elsewhere;
    // This server would report success, so following the redirect would show up as "ok" and as a
    // request recorded here.
    elsewhere.on("POST", "/api/pull", Reply::ndjson({R"({"status":"success"})"}));
    serve(Reply::redirect(307, elsewhere.url("/api/pull")));
    // The message names the origin alone, without the /api/pull path.
    const std::string refused = "Failed to pull model: redirect to another origin refused: " + elsewhere.base_url();
    EXPECT_EQ(pull(), refused);
    EXPECT_EQ(download(), refused);
    EXPECT_TRUE(recorder->events().empty());
    EXPECT_TRUE(elsewhere.requests().empty());
}

TEST_F(PullTest, NoServerAndABrokenBodySendNoEndEvent) {
    // The inner server takes a port and gives it up at the end of the block, which leaves an
    // address where nothing listens.
    std::string closed_url;
    {
        testsupport::FakeServer gone;
        closed_url = gone.base_url();
    }
    auto rt = f.runtime();
    // Changes this copy of the runtime only. The later pull() asks f for a new one and reaches the
    // live server again.
    rt.server_url = closed_url;
    const auto refused = local_model::pull_ollama_model(rt, app, "phi3:mini");
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().starts_with("Failed to pull model: ")) << refused.error();
    EXPECT_TRUE(recorder->events().empty());

    // One complete line arrives before the connection breaks. It is still relayed, but neither a
    // done nor an error event follows.
    serve(Reply::json(200, "").chunk(R"({"status":"pulling"})" "\n").close());
    const std::string broken = pull();
    EXPECT_TRUE(broken.starts_with("Stream error: ")) << broken;
    EXPECT_EQ(recorder->events(),
              (Events{{"ollama-pull-progress", R"({"status":"pulling","completed":null,"total":null})"}}));
}

}  // namespace
}  // namespace vantrel
