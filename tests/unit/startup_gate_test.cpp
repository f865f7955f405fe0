// Application commands sent while start-up is still running wait for it,
// are handed on in arrival order, and none is lost or refused.

#include <gtest/gtest.h>

#include "ipc/startup_gate.hpp"

using vantrel::ipc::PageReply;
using vantrel::ipc::StartupGate;

namespace {

struct Log {
    std::vector<std::string> dispatched;
    std::vector<std::string> answers;
    PageReply answer_to(std::string call) {
        return [this, call](bool ok, std::string text) { answers.push_back(call + (ok ? " ok " : " error ") + text); };
    }
};

TEST(StartupGate, HoldsCallsUntilOpenThenPassesThemOnInOrder) {
    Log log;
    StartupGate gate([&](std::string_view name, std::string args, PageReply reply) {
        if (name == "no_such") return false;
        log.dispatched.push_back(std::string(name) + " " + args);
        reply(true, "\"" + std::string(name) + "\"");
        return true;
    });

    EXPECT_TRUE(gate.offer("get_setting", R"({"key":"ai_mode"})", log.answer_to("1")));
    EXPECT_TRUE(gate.offer("no_such", "{}", log.answer_to("2")));
    EXPECT_TRUE(gate.offer("get_business", "{}", log.answer_to("3")));
    EXPECT_TRUE(log.dispatched.empty());
    EXPECT_TRUE(log.answers.empty());

    gate.open();
    EXPECT_EQ(log.dispatched, (std::vector<std::string>{R"(get_setting {"key":"ai_mode"})", "get_business {}"}));
    EXPECT_EQ(log.answers, (std::vector<std::string>{"1 ok \"get_setting\"", "2 error Command no_such not found",
                                                     "3 ok \"get_business\""}));

    // Once open, calls go straight through, and an unknown one is left to the bridge to refuse.
    EXPECT_TRUE(gate.offer("get_customers", "{}", log.answer_to("4")));
    EXPECT_FALSE(gate.offer("no_such", "{}", log.answer_to("5")));
    EXPECT_EQ(log.answers.back(), "4 ok \"get_customers\"");
    EXPECT_EQ(log.answers.size(), 4u);

    gate.open();  // a second opening hands nothing on twice
    EXPECT_EQ(log.dispatched.size(), 3u);
}

}  // namespace
