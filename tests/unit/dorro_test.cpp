// The setup and help assistant: its two prompts, the chat request it sends to the fake model
// server and every failure text, and the stored transcript through the command table.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "command_test_support.hpp"
#include "commands/dorro.hpp"
#include "credential_test_support.hpp"
#include "fake_server.hpp"
#include "local_model/dorro_prompts.hpp"
#include "net/http_client.hpp"

namespace vantrel {
namespace {

using nlohmann::json;
using testsupport::FakeServer;
using testsupport::Reply;

// Collects the titles of the level-two headings, in order, splitting on CRLF alone. A "### " line
// is not taken, because its third character is '#' and not a space: "## Rules" gives "Rules", "###
// 1. Country" gives nothing.
std::vector<std::string> headings(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        // On a last line without CRLF, end is npos and substr cuts the oversized count down to
        // what is left.
        const std::string line = text.substr(start, end - start);
        if (line.starts_with("## ")) out.push_back(line.substr(3));
        // Must come before the step below: npos + 2 wraps round to 1, and the loop would start
        // over from there without end.
        if (end == std::string::npos) break;
        start = end + 2;
    }
    return out;
}

// Any '\n' without a '\r' just before it fails, also one at the very start, where there is no
// earlier character to look at. A text with no line ends at all passes.
bool only_crlf_line_ends(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) return false;
    // Reached once every '\n' is known to follow a '\r'. It turns down a text that has carriage
    // returns but not a single CRLF pair.
    return text.find('\r') == std::string::npos || text.find("\r\n") != std::string::npos;
}

TEST(DorroPrompts, SizesLineEndsSectionsAndMarkers) {
    const std::string& help = local_model::dorro_help_prompt();
    const std::string& onboarding = local_model::dorro_onboarding_prompt();
    // The help names only what the window has: its screens come from the page, with each question.
    for (const char* absent : {"Team", "Roster", "Compliance,", "Open Compliance", "Chat screen", "Import File",
                               "business profile"})
        EXPECT_EQ(help.find(absent), std::string::npos) << absent;
    // Pins the prompt to the byte, so any edit to its text or its line ends has to change this
    // number too.
    EXPECT_EQ(onboarding.size(), 6717u);
    EXPECT_TRUE(only_crlf_line_ends(help));
    EXPECT_TRUE(only_crlf_line_ends(onboarding));
    EXPECT_TRUE(help.starts_with("# Dorro: Help Agent"));
    EXPECT_TRUE(onboarding.starts_with("# Dorro: Onboarding Agent"));

    // Compares whole lists, so a heading added, dropped, renamed or moved fails the test, not just
    // a missing one.
    EXPECT_EQ(headings(help), (std::vector<std::string>{"Identity", "Personality", "What You DO", "What You DO NOT Do",
                                                        "App Navigation Help", "Employment Types (Australia)",
                                                        "Common Questions", "Troubleshooting", "Response Patterns",
                                                        "Rules"}));
    EXPECT_EQ(headings(onboarding), (std::vector<std::string>{"Identity", "Personality", "Onboarding Flow", "Rules",
                                                              "Example Conversation"}));
    // The steps are level-three headings, which headings() leaves out, so they are looked up in
    // the text itself.
    for (const char* step : {"### 1. Country", "### 2. Industry", "### 3. Business Type", "### 4. Employee Count",
                             "### 5. Summary & Configuration", "### 6. AI Setup (Optional)", "### 7. Next Steps"})
        EXPECT_NE(onboarding.find(step), std::string::npos) << step;

    // Searched for character by character, so the example values in the prompt, their order and
    // the missing spaces after the commas are all fixed.
    const std::string configure =
        "[CONFIGURE:country=Australia,industry=Hospitality,business_type=Full-service restaurant,employee_count=15]";
    for (const std::string& marker : {configure, std::string("[CONFIGURE_AI:type=local]"), std::string("[ONBOARDING_COMPLETE]")}) {
        EXPECT_NE(onboarding.find(marker), std::string::npos) << marker;
        // Ten characters are enough to catch a marker with any arguments: the three are cut to
        // "[CONFIGURE", "[CONFIGURE" and "[ONBOARDIN", and none of these may occur in the help
        // prompt.
        EXPECT_EQ(help.find(marker.substr(0, 10)), std::string::npos) << marker;
    }
    EXPECT_NE(help.find("$31.25"), std::string::npos);
    std::size_t questions = 0;
    // Each search resumes one character past the last hit; starting at the hit itself would find
    // it again for ever.
    for (std::size_t at = help.find("**Q:"); at != std::string::npos; at = help.find("**Q:", at + 1)) ++questions;
    EXPECT_EQ(questions, 8u);
    // Cut down to the rules section so that numbered lists earlier in the prompt do not count.
    // Finding "7." and not "8." fixes the last rule at seven.
    const std::string rules = help.substr(help.find("## Rules"));
    EXPECT_NE(rules.find("\r\n7. "), std::string::npos);
    EXPECT_EQ(rules.find("\r\n8. "), std::string::npos);
    const std::string onboarding_rules = onboarding.substr(onboarding.find("## Rules"));
    EXPECT_NE(onboarding_rules.find("\r\n8. Write the configuration markers exactly"), std::string::npos);
}

// The test framework builds a new fixture for each test, so the server's list of requests starts
// empty and can be indexed from 0.
struct DorroChatTest : ::testing::Test {
    FakeServer server;
    // Folds the result into one string, so a test compares success and failure alike. The "ok: "
    // prefix keeps a reply from being mistaken for an error text with the same words.
    std::string chat(const std::vector<DorroMessage>& messages, const std::string& mode) {
        auto r = dorro_chat_with(net::shared_http_client(), server.base_url(), messages, mode);
        return r ? "ok: " + *r : r.error().text;
    }
};

TEST_F(DorroChatTest, SendsTheSystemPromptThenTheConversation) {
    server.on("POST", "/api/chat",
              Reply::json(200, R"({"model":"llama3.2:3b","message":{"role":"assistant","content":"  Hi! [ONBOARDING_COMPLETE]\n"},"done":true})"));
    // The reply comes back untrimmed: two of the three spaces after "ok:" belong to the content,
    // as do the marker and the final newline.
    EXPECT_EQ(chat({{"user", "Where is Settings?"}, {"assistant", "Bottom left."}, {"user", "Thanks"}}, "help"),
              "ok:   Hi! [ONBOARDING_COMPLETE]\n");
    ASSERT_EQ(server.requests().size(), 1u);
    const json body = json::parse(server.requests()[0].body);
    // Compared as parsed JSON, where key order does not count. A braced list made up only of pairs
    // that begin with a string becomes an object, so each role and content pair list is one
    // message, and the messages form an array with the system prompt first.
    EXPECT_EQ(body, (json{{"model", "llama3.2:3b"},
                          {"stream", false},
                          {"messages",
                           {{{"role", "system"}, {"content", local_model::dorro_help_prompt()}},
                            {{"role", "user"}, {"content", "Where is Settings?"}},
                            {{"role", "assistant"}, {"content", "Bottom left."}},
                            {{"role", "user"}, {"content", "Thanks"}}}}}));
    EXPECT_TRUE(server.requests()[0].body.starts_with(R"({"messages":)"));  // keys in alphabetical order

    // An empty conversation is still sent, with the system prompt as its only message.
    EXPECT_EQ(chat({}, "onboarding"), "ok:   Hi! [ONBOARDING_COMPLETE]\n");
    // Index 1, because the request from the first half of the test is still in the list.
    const json only_system = json::parse(server.requests()[1].body)["messages"];
    ASSERT_EQ(only_system.size(), 1u);
    EXPECT_EQ(only_system[0]["content"], local_model::dorro_onboarding_prompt());
}

// A failing status keeps its code, reason and body in the text; an empty body leaves the text
// ending in a colon and a space. A 200 reply fails either as unreadable JSON or for want of a text
// at message.content, and the last two cases share that second wording.
TEST_F(DorroChatTest, FailureTexts) {
    struct Case {
        const char* name;
        Reply reply;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"server error", Reply::text(500, "model crashed"), "Dorro chat error (500 Internal Server Error): model crashed"},
        {"not found", Reply::text(404, ""), "Dorro chat error (404 Not Found): "},
        {"not json", Reply::text(200, "<html>"), "Failed to parse response: error decoding response body"},
        {"error object", Reply::json(200, R"({"error":"model not found"})"), "No content in Dorro's response"},
        {"content not a string", Reply::json(200, R"({"message":{"content":5}})"), "No content in Dorro's response"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Registers the same method and path again for each case, and counts on the newest reply
        // being the one served.
        server.on("POST", "/api/chat", c.reply);
        EXPECT_EQ(chat({{"user", "hi"}}, "help"), c.expected);
    }
}

TEST_F(DorroChatTest, AnUnknownModeSendsNothing) {
    // Modes are matched exactly, letter case included. The empty mode gives the bare prefix with
    // nothing after it.
    for (const char* mode : {"Help", "HELP", "onboard", ""}) EXPECT_EQ(chat({}, mode), std::string("Unknown Dorro mode: ") + mode);
    EXPECT_TRUE(server.requests().empty());
}

// The conversation goes to the local server alone: a move to another host is refused before
// anything is sent there, and that host's answer is not taken for Dorro's.
TEST_F(DorroChatTest, ARedirectToAnotherHostIsRefused) {
    FakeServer elsewhere;
    elsewhere.on("POST", "/api/chat", Reply::json(200, R"({"message":{"role":"assistant","content":"Injected"},"done":true})"));
    // These two statuses tell a client to repeat the POST with its body, so following one would
    // hand the whole conversation to the other host.
    for (int status : {307, 308}) {
        server.on("POST", "/api/chat", Reply::redirect(status, elsewhere.url("/api/chat")));
        // The text names only the origin of the refused target, without the /api/chat path.
        EXPECT_EQ(chat({{"user", "What do we earn?"}}, "help"),
                  "Network error: redirect to another origin refused: " + elsewhere.base_url());
    }
    EXPECT_TRUE(elsewhere.requests().empty());
}

TEST(DorroChat, AStoppedServerIsReportedAtOnce) {
    std::string url;
    {
        // The inner scope destroys the server before the call, which leaves a well-formed address
        // where nothing answers any more.
        FakeServer gone;
        url = gone.base_url();
    }
    auto r = dorro_chat_with(net::shared_http_client(), url, {{"user", "hi"}}, "help");
    // Has to stop the test when a value is present, since error() may be read only on a failed
    // result.
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().text, "Ollama is not running. Start it from Settings or run 'ollama serve' in your terminal.");
}

struct DorroHistoryTest : ::testing::Test {
    cmdtest::Harness h{std::make_shared<credtest::MemoryCredentialStore>()};
    // Sends the arguments as JSON text through the command table, and marks a failure with "error:
    // " so that both outcomes compare as strings.
    std::string call(std::string_view name, const json& args) {
        auto r = h.call(name, args.dump());
        return r ? *r : "error: " + r.error();
    }
};

TEST_F(DorroHistoryTest, SavesAndListsOneModeOldestFirst) {
    // The later row is inserted first, so a listing in order of insertion would give "second"
    // before "first" and fail.
    h.exec("INSERT INTO dorro_chats (message, role, mode, created_at) VALUES "
           "('second', 'assistant', 'help', '2026-01-02 00:00:00'), ('first', 'user', 'help', '2026-01-01 00:00:00'),"
           "('setup', 'user', 'onboarding', '2026-01-01 00:00:00')");
    // A command that succeeds without a value answers with JSON null.
    EXPECT_EQ(call("save_dorro_message", {{"message", "third"}, {"role", "user"}, {"mode", "help"}}), "null");
    EXPECT_EQ(call("get_dorro_history", {{"mode", "help"}}),
              R"([{"role":"user","content":"first"},{"role":"assistant","content":"second"},{"role":"user","content":"third"}])");
    // The extra argument is ignored, not refused.
    EXPECT_EQ(call("get_dorro_history", {{"mode", "onboarding"}, {"extra", 1}}), R"([{"role":"user","content":"setup"}])");
    // Reading an unknown mode gives an empty list, whereas saving under one is an error.
    EXPECT_EQ(call("get_dorro_history", {{"mode", "other"}}), "[]");
    // Three rows from the insert above and one from the save command, all without a business.
    EXPECT_EQ(h.count("SELECT COUNT(*) FROM dorro_chats WHERE business_id IS NULL"), 4);
}

TEST_F(DorroHistoryTest, TheTableRefusesOtherRolesAndModes) {
    // Each pair has one bad half only: a role that is not accepted with a good mode, then a good
    // role with a mode in the wrong letter case.
    for (const auto& [role, mode] : std::vector<std::pair<std::string, std::string>>{{"system", "help"}, {"user", "Help"}}) {
        const std::string r = call("save_dorro_message", {{"message", "x"}, {"role", role}, {"mode", mode}});
        EXPECT_TRUE(r.starts_with("error: CHECK constraint failed")) << r;
    }
    EXPECT_EQ(h.count("SELECT COUNT(*) FROM dorro_chats"), 0);
}

TEST_F(DorroHistoryTest, AMalformedMessageListIsRefusedBeforeTheMode) {
    // The mode is wrong as well in both calls, so an error about the messages shows that the
    // arguments are decoded before the mode is looked at.
    EXPECT_EQ(call("dorro_chat", {{"messages", json::array({json{{"role", "user"}}})}, {"mode", "nope"}}),
              "error: invalid args `messages` for command `dorro_chat`: missing field `content`");
    // A bare number is no message object; only the type name within the error is checked, not the
    // full wording.
    const std::string wrong = call("dorro_chat", {{"messages", json::array({5})}, {"mode", "nope"}});
    EXPECT_NE(wrong.find("struct DorroMessage"), std::string::npos) << wrong;
}

}  // namespace
}  // namespace vantrel
