/*
 * Runs JSON requests through the router and compares the exact answer or error text. Most tests
 * use a private command table whose handlers cover parameter reading, failures, events and
 * threading; the command table from command_table.hpp serves the greet and deeplink checks. The
 * fixture registers a shared counter as state and records events in a sink, and the tests built on
 * it make their own routers from these. An answer comes back either directly from `call` or
 * through a Responder given to `dispatch_command`, possibly on a worker thread. The last test,
 * compiled only when the build folder is defined, pipes requests through the command-line tool.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <future>
#include <barrier>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "command_table.hpp"
#include "ipc/router.hpp"

namespace vantrel::ipc {
namespace {

using namespace std::chrono_literals;

// A stand-in for a managed service.
struct Counter {
    // Atomic because the two rendezvous calls increment it from different threads at the same
    // time.
    std::atomic<int> calls{0};
};
// No test hands this type to `manage`, so a command asking for it must fail with the "state not
// managed" text.
struct Unregistered {};

// Stores an event as "name payload", so one vector comparison checks names, payloads and order
// together.
class RecordingSink final : public EventSink {
public:
    std::expected<void, std::string> emit(std::string_view event, std::string_view payload) override {
        // Commands may emit from worker threads, and growing a vector from two threads at once
        // would be a data race.
        std::lock_guard lock(mutex);
        // The views are copied into an owned string, since they need not outlive this call.
        events.emplace_back(std::string(event) + " " + std::string(payload));
        return {};
    }
    std::mutex mutex;
    std::vector<std::string> events;
};

Result<std::string> echo(std::string text) { return text; }

const std::vector<CommandEntry>& test_table() {
    // Built on the first call and kept for the rest of the process, so the returned reference
    // outlives the routers made from it.
    static const std::vector<CommandEntry> table = {
        command("echo", echo, arg<std::string>("text")),
        command("count", [](Counter& c, std::string key) -> Result<int> { return ++c.calls + static_cast<int>(key.size()); },
                state<Counter>("db"), arg<std::string>("key")),
        command("state_first", [](Unregistered&, std::string) -> Result<int> { return 1; }, state<Unregistered>("db"),
                arg<std::string>("key")),
        command("arg_first", [](std::string, Unregistered&) -> Result<int> { return 1; }, arg<std::string>("mode"),
                state<Unregistered>("db")),
        command("maybe", [](std::optional<std::string> name) -> Result<std::optional<std::string>> { return name; },
                arg<std::optional<std::string>>("kpiName")),
        command("limit", [](std::optional<std::int32_t> limit) -> Result<std::int32_t> { return limit.value_or(100); },
                arg<std::optional<std::int32_t>>("limit")),
        command("fails",
                []() -> Result<int> {
                    // The error text has to reach the caller unchanged, with no command name or
                    // prefix added; the case table below checks this.
                    return fail(ErrorKind::storage, "Failed to lock database connection: poisoned");
                }),
        command("nothing", []() -> Result<void> { return {}; }),
        command("no_args", []() -> Result<std::string> { return std::string("status"); }),
        command("emits",
                [](const AppHandle& app) -> Result<void> {
                    (void)app.emit("progress", "1");
                    (void)app.emit("progress-done", R"("ok")");
                    return {};
                },
                app_handle),
        command("rendezvous",
                [](Counter& c) -> Result<int> {
                    // Both calls must be running at once for either to pass; a barrier, not a latch,
                    // so the test can run again in the same process.
                    static std::barrier both(2);
                    // A lone call blocks here for good, so this command has to be dispatched in
                    // pairs and must not be run through `call` by itself.
                    both.arrive_and_wait();
                    return ++c.calls;
                },
                state<Counter>("db")),
        command("thread", []() -> Result<std::size_t> { return std::hash<std::thread::id>{}(std::this_thread::get_id()); }),
        sync_command("sync_thread", []() -> Result<std::size_t> { return std::hash<std::thread::id>{}(std::this_thread::get_id()); }),
    };
    return table;
}

class RouterTest : public ::testing::Test {
protected:
    // Registration needs the mutable registry, so it happens before the pointer is stored as one
    // to const. GoogleTest builds a new fixture for each test, so the counter starts at zero every
    // time.
    RouterTest() {
        auto s = std::make_shared<StateRegistry>();
        s->manage(counter);
        states = s;
    }
    std::shared_ptr<Counter> counter = std::make_shared<Counter>();
    std::shared_ptr<const StateRegistry> states;
    std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
};

// Names are compared byte for byte: a change of case, a stray blank or an extra letter makes a
// command unknown.
TEST_F(RouterTest, NamesMatchExactly) {
    Router router(command_table(), states, sink);
    EXPECT_TRUE(router.call("greet", R"({"name":"Ann"})").has_value());
    for (const std::string name : {"Greet", "greet ", "greets", "", "GREET", " greet"}) {
        bool answered = false;
        // For an unknown name `dispatch_command` returns false and leaves the responder uncalled,
        // so producing an answer is left to the caller. `call` turns the same situation into an
        // error text.
        EXPECT_FALSE(router.dispatch_command(name, "{}", Responder([&](Reply) { answered = true; }))) << name;
        EXPECT_FALSE(answered);
        EXPECT_EQ(router.call(name, "{}").error(), "Command " + name + " not found");
    }
    // The two blanks are intended: the name is quoted as received, including its trailing blank.
    EXPECT_EQ(command_not_found_text("greet "), "Command greet  not found");
    EXPECT_EQ(command_not_found_text(""), "Command  not found");
}

// Shows which thread runs a command and when its answer arrives, for both ways of calling the
// router.
TEST_F(RouterTest, SynchronousCommandsAnswerBeforeReturning) {
    Router router(command_table(), states, sink);
    std::optional<Reply> reply;
    // The unknown key `extra` is ignored rather than rejected.
    ASSERT_TRUE(router.dispatch_command("greet", R"({"name":"Ann","extra":[1]})",
                                        Responder([&](Reply r) { reply = std::move(r); })));
    // Nothing waits before this check, so it passes only if the responder ran inside
    // `dispatch_command`. The assertion also guards the dereferences below.
    ASSERT_TRUE(reply.has_value());
    EXPECT_TRUE(reply->ok);
    // The reply text is JSON, so the opening quote belongs to it.
    EXPECT_TRUE(reply->text.starts_with("\"Hello, Ann! ")) << reply->text;

    EXPECT_EQ(router.call("greet", "{}").error(),
              "invalid args `name` for command `greet`: command greet missing required key name");
    // A key that is present with the wrong type gets a different text from a missing key, though
    // both start with the same `invalid args` prefix.
    EXPECT_EQ(router.call("greet", R"({"name":5})").error(),
              "invalid args `name` for command `greet`: invalid type: integer `5`, expected a string");
    EXPECT_EQ(router.call("handle_deeplink", "{}").error(),
              "invalid args `url` for command `handle_deeplink`: command handle_deeplink missing required key url");
    // The values are read from the part after `#`. The link carries no refresh token, so that
    // field is written as null instead of being left out.
    EXPECT_EQ(*router.call("handle_deeplink", R"({"url":"vantrel://auth/callback#access_token=a&type=signup"})"),
              R"({"link_type":"signup","access_token":"a","refresh_token":null,)"
              R"("raw_url":"vantrel://auth/callback#access_token=a&type=signup"})");

    // The page's calls of a task command run on a worker, so the window's thread never waits on
    // one; a caller of `call` waits for the answer anyway, and the command runs on its thread.
    Router test_router(test_table(), states, sink);
    // The thread commands answer with a hashed thread id as a JSON number, which is the same
    // decimal text as this string, so the two can be compared directly.
    const auto caller = std::to_string(std::hash<std::thread::id>{}(std::this_thread::get_id()));
    // Blocks until the responder has run, which gives both kinds of command the same calling form.
    // The promise is captured by reference, so the wait must end before the lambda returns.
    auto dispatched = [&](std::string_view name) {
        std::promise<Reply> answered;
        auto reply = answered.get_future();
        EXPECT_TRUE(test_router.dispatch_command(name, "{}", Responder([&](Reply r) { answered.set_value(r); })));
        return reply.get().text;
    };
    EXPECT_EQ(dispatched("sync_thread"), caller);
    EXPECT_NE(dispatched("thread"), caller);
    EXPECT_EQ(*test_router.call("sync_thread", "{}"), caller);
    EXPECT_EQ(*test_router.call("thread", "{}"), caller);
}

// Parameters are read left to right and the first failure decides the error, even when a later
// parameter would fail too.
TEST_F(RouterTest, WrapperReadsParametersInDeclaredOrder) {
    Router router(test_table(), states, sink);
    // Pairs a command and its raw arguments with the expected value or error. The row for `count`
    // gives 4 because the fresh counter goes to 1 and the key "abc" adds 3; a second `count` row
    // would have to allow for that increment. -2147483649 is one below the smallest 32-bit
    // integer. `no_args` succeeds even on text that is not JSON, while `echo`, which has a
    // parameter to read, reports it.
    const std::pair<std::pair<const char*, const char*>, std::expected<std::string, std::string>> cases[] = {
        {{"echo", R"({"text":"a\"b"})"}, R"("a\"b")"},
        {{"echo", R"({"text":null})"},
         std::unexpected("invalid args `text` for command `echo`: invalid type: null, expected a string")},
        {{"echo", "[]"},
         std::unexpected("invalid args `text` for command `echo`: command echo missing required key text")},
        {{"echo", R"({"Text":"x"})"},
         std::unexpected("invalid args `text` for command `echo`: command echo missing required key text")},
        {{"count", R"({"key":"abc","other":{}})"}, "4"},
        // state declared first: its text comes first even though the key is missing too
        {{"state_first", "{}"},
         std::unexpected("state not managed for field `db` on command `state_first`. You must call `.manage()` "
                         "before using this command")},
        {{"arg_first", "{}"},
         std::unexpected("invalid args `mode` for command `arg_first`: command arg_first missing required key mode")},
        {{"maybe", "{}"}, "null"},
        {{"maybe", R"({"kpiName":null})"}, "null"},
        {{"maybe", R"({"kpiName":""})"}, R"("")"},
        {{"maybe", R"({"kpiName":1.5})"},
         std::unexpected("invalid args `kpiName` for command `maybe`: invalid type: floating point `1.5`, expected a "
                         "string")},
        {{"limit", "{}"}, "100"},
        {{"limit", R"({"limit":7})"}, "7"},
        {{"limit", R"({"limit":-2147483649})"},
         std::unexpected("invalid args `limit` for command `limit`: invalid value: integer `-2147483649`, expected "
                         "i32")},
        {{"fails", "{}"}, std::unexpected("Failed to lock database connection: poisoned")},
        {{"nothing", "{}"}, "null"},
        {{"no_args", R"({"anything":1})"}, R"("status")"},
        {{"no_args", "not json at all"}, R"("status")"},
        {{"echo", "{not json"},
         std::unexpected("invalid args `text` for command `echo`: arguments are not valid JSON")},
    };
    for (const auto& [call, expected] : cases)
        EXPECT_EQ(router.call(call.first, call.second), expected) << call.first << " " << call.second;
}

TEST_F(RouterTest, CommandsEmitThroughTheAppHandle) {
    Router router(test_table(), states, sink);
    // A command without a result answers with JSON null, not with empty text.
    EXPECT_EQ(*router.call("emits", "{}"), "null");
    // The payload is already JSON and is passed on verbatim, so the string "ok" keeps its quotes.
    EXPECT_EQ(sink->events, (std::vector<std::string>{"progress 1", R"(progress-done "ok")"}));
}

TEST_F(RouterTest, TaskCommandsRunConcurrentlyAndAnswerOnce) {
    Router router(test_table(), states, sink);
    // The two calls meet at a latch: they only finish if both run at the same time.
    std::promise<Reply> first, second;
    // Two dispatches in a row must both return without waiting for the command, or the second
    // would never be sent and the first would never finish.
    EXPECT_TRUE(router.dispatch_command("rendezvous", "{}", Responder([&](Reply r) { first.set_value(r); })));
    EXPECT_TRUE(router.dispatch_command("rendezvous", "{}", Responder([&](Reply r) { second.set_value(r); })));
    // Taking the future after the dispatch is fine: a promise keeps a value that was set before
    // its future was fetched.
    auto f1 = first.get_future();
    auto f2 = second.get_future();
    // A plain `get` would block without limit if the calls were run one after the other; the
    // bounded wait records a failure first.
    ASSERT_EQ(f1.wait_for(10s), std::future_status::ready);
    ASSERT_EQ(f2.wait_for(10s), std::future_status::ready);
    EXPECT_TRUE(f1.get().ok);
    EXPECT_TRUE(f2.get().ok);

    // Many callers at once, from many threads: every call answered exactly once.
    constexpr int kCalls = 400;
    std::atomic<int> answers{0};
    std::atomic<int> wrong{0};
    std::vector<std::thread> callers;
    // Eight threads send 50 requests apiece, which makes the 400 of `kCalls`.
    for (int t = 0; t < 8; ++t)
        callers.emplace_back([&, t] {
            for (int i = 0; i < kCalls / 8; ++i) {
                // Unique across threads because `i` stays below 50: call 7 of thread 3 sends
                // "3007". An answer delivered to the wrong caller therefore shows up as a
                // mismatch.
                const std::string text = std::to_string(t * 1000 + i);
                // `text` is captured by value because the answer may come after this loop pass has
                // ended; the counters are captured by reference and outlive the wait below.
                router.dispatch_command("echo", R"({"text":")" + text + "\"}", Responder([&, text](Reply r) {
                                            if (!r.ok || r.text != '"' + text + '"') ++wrong;
                                            ++answers;
                                        }));
            }
        });
    // Join before waiting for the pool: otherwise the pool could be idle for a moment while a
    // caller still has requests to send.
    for (auto& c : callers) c.join();
    router.pool().wait_idle();
    // A lower count means a lost answer, a higher one a request answered twice.
    EXPECT_EQ(answers.load(), kCalls);
    EXPECT_EQ(wrong.load(), 0);
}

// The first answer wins; a later one is dropped silently, even when it is an error following a
// success.
TEST(Responder, AnswersOnlyOnce) {
    int calls = 0;
    Responder r([&](Reply) { ++calls; });
    r.ok("1");
    r.err("2");
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(r.answered());
}

TEST(StateRegistry, RegistersOncePerType) {
    StateRegistry states;
    EXPECT_EQ(states.get<Counter>(), nullptr);
    auto first = std::make_shared<Counter>();
    EXPECT_TRUE(states.manage(first));
    // A second object of the same type is refused and the first stays registered, so pointers
    // handed out earlier still match what `get` returns.
    EXPECT_FALSE(states.manage(std::make_shared<Counter>()));
    EXPECT_EQ(states.get<Counter>(), first.get());
}

#ifdef VANTREL_BINARY_DIR
// The headless tool, end to end: start-up against a fresh data folder, one
// answer line per request, in order.
TEST(VantrelInvoke, AnswersOneLinePerRequest) {
    const std::filesystem::path tool = std::filesystem::path(VANTREL_BINARY_DIR) / "vantrel-invoke";
    // The tool is a separate build target, so its absence skips the test instead of failing it.
    if (!std::filesystem::exists(tool)) GTEST_SKIP() << "vantrel-invoke not built";
    // The process id keeps test processes running at the same time out of each other's folders.
    const auto data = std::filesystem::temp_directory_path() /
                      ("vantrel-invoke-test-" + std::to_string(::getpid()));
    // Clears what an earlier process with the same id may have left, since the test needs a start
    // without data.
    std::filesystem::remove_all(data);
    // The shell's printf repeats its format for each argument, giving six input lines, one of them
    // blank. The variable is set for the tool alone, which points its data folder at the temporary
    // one.
    const std::string cmd =
        "printf '%s\\n' '{\"cmd\":\"greet\",\"args\":{\"name\":\"Ann\"}}' '{\"cmd\":\"nope\",\"args\":{}}' "
        "'{\"cmd\":\"greet\",\"args\":{}}' '' 'garbage' "
        "'{\"cmd\":\"handle_deeplink\",\"args\":{\"url\":\"vantrel://auth/confirm\"}}' | XDG_DATA_HOME=" +
        data.string() + " " + tool.string();
    FILE* pipe = ::popen(cmd.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::vector<std::string> lines;
    char buf[4096];
    // A line longer than 4095 characters would be split into two entries and upset the count
    // below.
    while (std::fgets(buf, sizeof buf, pipe)) {
        std::string line(buf);
        if (!line.empty() && line.back() == '\n') line.pop_back();
        lines.push_back(line);
    }
    // A pipeline's status is that of its last command, here the tool. It must be 0 although three
    // of the requests are answered with errors.
    const int status = ::pclose(pipe);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // Six lines went in; the blank one gets no answer.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_TRUE(lines[0].starts_with(R"({"ok":true,"value":"Hello, Ann! )")) << lines[0];
    EXPECT_EQ(lines[1], R"({"ok":false,"error":"Command nope not found"})");
    EXPECT_EQ(lines[2],
              R"({"ok":false,"error":"invalid args `name` for command `greet`: command greet missing required key name"})");
    // Only the start is compared, which leaves the wording for unparsable input open.
    EXPECT_TRUE(lines[3].starts_with(R"({"ok":false,"error":)")) << lines[3];
    // Without a type in the link, the answer falls back to "signup".
    EXPECT_EQ(lines[4], R"({"ok":true,"value":{"link_type":"signup","access_token":null,"refresh_token":null,)"
                        R"("raw_url":"vantrel://auth/confirm"}})");
    EXPECT_TRUE(std::filesystem::is_directory(data / "com.morvelin.vantrel-app"));
    std::filesystem::remove_all(data);
}
#endif

}  // namespace
}  // namespace vantrel::ipc
