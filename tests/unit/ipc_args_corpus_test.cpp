// Hostile arguments, kept as a corpus of call messages: each one goes through
// the envelope reader and then to every local command, and every answer must
// be a reply or an error text, never a crash.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "command_test_support.hpp"
#include "credential_test_support.hpp"
#include "database_test_support.hpp"
#include "ipc/args.hpp"
#include "ipc/reply.hpp"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

std::string read_all(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Commands that reach outside this machine or the desktop are left out: the
// corpus is about decoding, and the test must never send traffic anywhere.
bool reaches_outside(std::string_view name) {
    for (std::string_view word : {"verify", "auth", "xero", "qbo", "quickbooks", "sync", "chat", "ollama", "model",
                                  "import", "export", "open", "notify", "send"})
        if (name.find(word) != std::string_view::npos && name != "store_auth_tokens" && name != "get_auth_tokens" &&
            name != "delete_auth_tokens")
            return true;
    return false;
}

void expect_answer(const std::expected<std::string, std::string>& answer, const std::string& where) {
    if (answer) {
        EXPECT_TRUE(nlohmann::json::accept(*answer)) << where << ": " << answer->substr(0, 200);
    } else {
        // An error text of any bytes still makes a JSON string for the page.
        std::string quoted;
        append_json_string(quoted, answer.error());
        EXPECT_TRUE(nlohmann::json::accept(quoted)) << where;
    }
}

TEST(ArgsCorpus, EveryMessageGetsAnAnswerFromEveryLocalCommand) {
    const fs::path corpus = fs::path(VANTREL_TEST_FIXTURES) / "args_corpus";
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(corpus))
        if (entry.path().extension() == ".json") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    ASSERT_GE(files.size(), 10u);

    // What the envelope reader makes of a few of them.
    const std::map<std::string, std::string> envelopes = {
        {"plain.json", R"({"key":"k","value":"v"})"},
        {"deep_over_cap.json", "too deep"},
        {"deep_objects.json", "too deep"},
        {"duplicate_args.json", R"({"key":"b"})"},
        {"huge_number.json", "malformed"},  // the reader refuses numbers beyond a double
        {"truncated.json", "malformed"},
        {"cmd_not_text.json", "malformed"},
        {"trailing_text.json", "malformed"},
        {"broken_utf8.json", "malformed"},
        {"string_args.json", R"("k")"},
        {"brackets_in_strings.json", R"({"key":"[[[[{{{{\"]]]]","unused":"\\\\"})"},
    };

    cmdtest::Harness h{std::make_shared<credtest::MemoryCredentialStore>()};
    for (const auto& file : files) {
        const std::string name = file.filename().string();
        const std::string text = read_all(file);
        const auto envelope = ipc::parse_call_envelope(text, /*objects_only=*/false);
        if (const auto it = envelopes.find(name); it != envelopes.end()) {
            const std::string got = envelope ? envelope->args_json : envelope.error().too_deep ? "too deep" : "malformed";
            EXPECT_EQ(got, it->second) << name;
        }
        // Arguments of every kind also reach the commands directly, as the router receives them.
        std::vector<std::string> arguments = {text};
        if (envelope) arguments.push_back(envelope->args_json);
        for (const auto& args : arguments) {
            for (const auto& entry : command_table()) {
                if (reaches_outside(entry.name)) continue;
                expect_answer(h.call(entry.name, args), name + " -> " + std::string(entry.name));
            }
        }
    }
}

TEST(ArgsCorpus, DeepNestingIsRefusedBeforeAnythingRecurses) {
    const std::string deep = std::string(200000, '[') + std::string(200000, ']');
    cmdtest::Harness h{std::make_shared<credtest::MemoryCredentialStore>()};
    EXPECT_EQ(h.call("get_setting", R"({"key":"k","unused":)" + deep + "}").error(),
              "invalid args `key` for command `get_setting`: arguments nest deeper than 128 levels");
    const auto envelope = ipc::parse_call_envelope(R"({"cmd":"greet","args":{"x":)" + deep + "}}", true);
    ASSERT_FALSE(envelope);
    EXPECT_TRUE(envelope.error().too_deep);
    EXPECT_EQ(ipc::too_deep_call_text(), "invalid args: arguments nest deeper than 128 levels");
}

// The headless tool used to write the arguments out again and overflow its stack on them.
TEST(ArgsCorpus, HeadlessToolRefusesDeepNestingAndCarriesOn) {
    const fs::path tool = fs::path(VANTREL_BINARY_DIR) / "vantrel-invoke";
    if (!fs::exists(tool)) GTEST_SKIP() << "vantrel-invoke not built";
    dbtest::TempDir dir;
    {
        std::ofstream in(dir / "in.jsonl", std::ios::binary);
        in << R"({"cmd":"greet","args":{"name":"Ann","unused":)" << std::string(200000, '[')
           << std::string(200000, ']') << "}}\n"
           << R"({"cmd":"greet","args":{"name":"Bo"}})" << "\n";
    }
    const std::string cmd = "env HOME='" + dir.path().string() + "' XDG_DATA_HOME='" + dir.path().string() +
                            "/data' '" + tool.string() + "' < '" + (dir / "in.jsonl").string() + "' > '" +
                            (dir / "out").string() + "' 2>/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream out(dir / "out");
    std::vector<nlohmann::json> lines;
    for (std::string line; std::getline(out, line);) lines.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], nlohmann::json::parse(R"({"ok":false,"error":"invalid args: arguments nest deeper than 128 levels"})"));
    EXPECT_EQ(lines[1]["ok"], true);
    EXPECT_TRUE(lines[1]["value"].get<std::string>().starts_with("Hello, Bo!"));
}

TEST(ArgsNesting, DepthIsCountedOutsideStringsOnly) {
    struct Case {
        std::string text;
        std::size_t limit;
        bool within;
    };
    const Case cases[] = {
        {"", 0, true},
        {"1", 0, true},
        {"[]", 0, false},
        {"[]", 1, true},
        {"[[],[]]", 2, true},
        {"[[[]]]", 2, false},
        {R"({"a":{"b":[1]}})", 3, true},
        {R"({"a":{"b":[1]}})", 2, false},
        {R"(["[[[[[[", "{{{{"])", 1, true},
        {R"(["\"[[[["])", 1, true},
        {R"(["\\", [[]]])", 2, false},
        {"]]]][", 1, true},  // unbalanced text is the parser's to refuse
    };
    for (const auto& c : cases) EXPECT_EQ(ipc::nesting_within(c.text, c.limit), c.within) << c.text << " / " << c.limit;
}

TEST(ArgsEnvelope, ArgumentsPassOnAsTheyWereWritten) {
    struct Case {
        std::string text;
        bool objects_only;
        std::string cmd;
        std::string args;  // "" when the envelope is refused
    };
    const Case cases[] = {
        {R"({"cmd":"a","args":{"n":1.50,"big":12345678901234567890}})", true, "a",
         R"({"n":1.50,"big":12345678901234567890})"},
        {R"(  { "args" : [ 1 , 2 ] , "cmd" : "b" }  )", false, "b", "[ 1 , 2 ]"},
        {R"({"args":[1,2],"cmd":"b"})", true, "b", "{}"},
        {R"({"cmd":"c"})", false, "c", "{}"},
        {R"({"cmd":"d","args":null})", false, "d", "null"},
        {R"({"cmd":"e","x":{"args":1},"args":{"k":"}"}})", true, "e", R"({"k":"}"})"},
        {R"({"cmd":"f","\u0061rgs":{"k":1}})", true, "f", R"({"k":1})"},
        {R"({"cmd":1})", false, "", ""},
        {"[]", false, "", ""},
        {"", false, "", ""},
    };
    for (const auto& c : cases) {
        const auto got = ipc::parse_call_envelope(c.text, c.objects_only);
        if (c.args.empty()) {
            EXPECT_FALSE(got) << c.text;
            continue;
        }
        ASSERT_TRUE(got) << c.text;
        EXPECT_EQ(got->cmd, c.cmd) << c.text;
        EXPECT_EQ(got->args_json, c.args) << c.text;
    }
}

}  // namespace
}  // namespace vantrel
