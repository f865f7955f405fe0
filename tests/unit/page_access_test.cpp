#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "command_table.hpp"
#include "permissions.hpp"
#include "ipc/page_bridge.hpp"

namespace {

using vantrel::permissions::page_may_call;

TEST(PageAccess, TableHolds117SortedGrants) {
    const auto table = vantrel::permissions::allowed_plugin_commands();
    EXPECT_EQ(table.size(), 117u);
    EXPECT_TRUE(std::is_sorted(table.begin(), table.end()));
    EXPECT_EQ(std::adjacent_find(table.begin(), table.end()), table.end());
}

struct AccessCase {
    const char* name;
    const char* window;
    bool local;
    bool allowed;
};

void PrintTo(const AccessCase& c, std::ostream* os) { *os << c.name << " from " << c.window; }

class PageAccessTest : public ::testing::TestWithParam<AccessCase> {};

TEST_P(PageAccessTest, Decides) {
    const auto& c = GetParam();
    EXPECT_EQ(page_may_call(c.name, c.window, c.local), c.allowed) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Table, PageAccessTest,
    ::testing::Values(AccessCase{"plugin:process|exit", "main", true, false},
                      AccessCase{"plugin:process|restart", "main", true, true},
                      AccessCase{"plugin:window|close", "main", true, false},
                      AccessCase{"plugin:window|set_title", "main", true, false},
                      AccessCase{"plugin:window|title", "main", true, true},
                      AccessCase{"plugin:app|runtime_version", "main", true, true},
                      AccessCase{"plugin:app|engine_version", "main", true, false},
                      AccessCase{"plugin:deep-link|get_current", "main", true, false},
                      AccessCase{"plugin:updater|check", "main", true, true},
                      AccessCase{"plugin:dialog|open", "main", true, true},
                      AccessCase{"plugin:dialog|save_file", "main", true, true},
                      AccessCase{"plugin:dialog|save_file", "main", false, false},
                      AccessCase{"plugin:opener|open_url", "main", true, true},
                      AccessCase{"plugin:opener|open_path", "main", true, false},
                      AccessCase{"plugin:nothing|here", "main", true, false},
                      AccessCase{"plugin:dialog|open", "other", true, false},
                      AccessCase{"plugin:dialog|open", "main", false, false},
                      AccessCase{"get_customers", "main", true, true},
                      AccessCase{"plugin", "main", true, true}));

// A page that records what it is sent.
class RecordingPage final : public vantrel::ipc::PageConnection {
public:
    explicit RecordingPage(bool local = true) : local_(local) {}
    std::string_view window_label() const override { return "main"; }
    bool local_origin() const override { return local_; }
    void deliver(std::uint32_t handler, std::string_view event, std::uint32_t, std::string_view payload) override {
        delivered.push_back(std::to_string(handler) + " " + std::string(event) + " " + std::string(payload));
    }
    std::vector<std::string> delivered;

private:
    bool local_;
};

struct Answer {
    bool ok = false;
    std::string text;
};

Answer call(vantrel::ipc::IpcBridge& bridge, const std::shared_ptr<RecordingPage>& page, std::string_view name,
            std::string args = "{}") {
    Answer answer;
    bridge.handle(page, name, std::move(args), [&](bool ok, std::string text) { answer = {ok, std::move(text)}; });
    return answer;
}

TEST(IpcBridge, RoutesChecksAndAnswersWithExactTexts) {
    std::vector<std::string> routed;
    vantrel::ipc::IpcBridge bridge(
        [&](std::string_view name, std::string, vantrel::ipc::PageReply reply) {
            if (name != "get_customers") return false;
            routed.emplace_back(name);
            reply(true, "[]");
            return true;
        },
        vantrel::permissions::host_access());
    bridge.add_plugin_command("plugin:dialog|confirm",
                              [](const std::string&, vantrel::ipc::PageReply reply) { reply(true, "true"); });
    auto page = std::make_shared<RecordingPage>();

    EXPECT_EQ(call(bridge, page, "get_customers").text, "[]");
    EXPECT_EQ(call(bridge, page, "no_such").text, "Command no_such not found");
    EXPECT_EQ(call(bridge, page, "plugin:process|exit").text, "Command plugin:process|exit not allowed by ACL");
    EXPECT_EQ(call(bridge, page, "plugin:nothing|here").text, "Command plugin:nothing|here not allowed by ACL");
    EXPECT_EQ(call(bridge, page, "plugin:menu|new").text, "Command new not found");
    EXPECT_EQ(call(bridge, page, "plugin:dialog|confirm").text, "true");
    EXPECT_EQ(routed, std::vector<std::string>{"get_customers"});

    // A page from anywhere else reaches neither plug-ins nor the application's commands.
    auto foreign = std::make_shared<RecordingPage>(false);
    EXPECT_FALSE(call(bridge, foreign, "get_customers").ok);
    EXPECT_EQ(call(bridge, foreign, "plugin:dialog|confirm").text,
              "Command plugin:dialog|confirm not allowed by ACL");
    EXPECT_EQ(routed.size(), 1u);
}

// The bridge knows no command of its own: what a page may call of the host is the check it is
// handed, and a bridge handed none grants nothing.
TEST(IpcBridge, GrantsOnlyWhatItsHandedCheckGrants) {
    std::vector<std::string> asked;
    vantrel::ipc::HostAccess only_confirm{{"plugin:dialog|confirm", "plugin:dialog|open"},
                                          [&](std::string_view name, std::string_view window, bool local) {
                                              asked.push_back(std::string(name) + " " + std::string(window) +
                                                              (local ? " local" : " remote"));
                                              return name == "plugin:dialog|confirm";
                                          }};
    vantrel::ipc::IpcBridge bridge(nullptr, only_confirm);
    bridge.add_plugin_command("plugin:dialog|confirm",
                              [](const std::string&, vantrel::ipc::PageReply reply) { reply(true, "true"); });
    EXPECT_THROW(bridge.add_plugin_command("plugin:dialog|save", [](const std::string&, vantrel::ipc::PageReply) {}),
                 std::logic_error);
    auto page = std::make_shared<RecordingPage>();
    EXPECT_EQ(call(bridge, page, "plugin:dialog|confirm").text, "true");
    EXPECT_EQ(call(bridge, page, "plugin:dialog|open").text, "Command plugin:dialog|open not allowed by ACL");
    EXPECT_EQ(call(bridge, page, "plugin:process|exit").text, "Command plugin:process|exit not allowed by ACL");
    // Application commands are the router's business, never the check's.
    EXPECT_EQ(call(bridge, page, "get_customers").text, "Command get_customers not found");
    EXPECT_EQ(asked, (std::vector<std::string>{"plugin:dialog|confirm main local", "plugin:dialog|open main local",
                                               "plugin:process|exit main local"}));

    vantrel::ipc::IpcBridge unchecked(nullptr, {{"plugin:dialog|confirm"}, nullptr});
    EXPECT_EQ(call(unchecked, page, "plugin:dialog|confirm").text, "Command plugin:dialog|confirm not allowed by ACL");
}

TEST(IpcBridge, EventsReachListenersUntilUnlisten) {
    vantrel::ipc::IpcBridge bridge(nullptr, vantrel::permissions::host_access());
    auto page = std::make_shared<RecordingPage>();
    const auto id = call(bridge, page, "plugin:event|listen", R"({"event":"tick","target":{"kind":"Any"},"handler":9})");
    ASSERT_TRUE(id.ok);
    call(bridge, page, "plugin:event|listen", R"({"event":"other","target":{"kind":"Any"},"handler":10})");

    bridge.emit("tick", "1");
    bridge.emit("tick", R"({"a":2})");
    call(bridge, page, "plugin:event|emit", R"({"event":"tick","payload":"from page"})");
    EXPECT_EQ(page->delivered, (std::vector<std::string>{"9 tick 1", R"(9 tick {"a":2})", R"(9 tick "from page")"}));

    EXPECT_TRUE(call(bridge, page, "plugin:event|unlisten", R"({"event":"tick","eventId":)" + id.text + "}").ok);
    bridge.emit("tick", "3");
    EXPECT_EQ(page->delivered.size(), 3u);

    // A page that went away keeps no listeners.
    bridge.forget_page(page.get());
    bridge.emit("other", "4");
    EXPECT_EQ(page->delivered.size(), 3u);

    EXPECT_EQ(call(bridge, page, "plugin:event|listen", "{}").text,
              "invalid args `event` for command `listen`: command listen missing required key event");
}

}  // namespace
