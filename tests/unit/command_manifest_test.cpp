#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "command_manifest.hpp"
#include "command_table.hpp"
#include "permissions.hpp"
#include "ipc/page_bridge.hpp"

namespace {

using nlohmann::json;

json manifest() { return json::parse(vantrel::command_manifest_json()); }

const json& find_named(const json& list, std::string_view name) {
    for (const auto& item : list)
        if (item["name"] == name) return item;
    static const json none;
    return none;
}

TEST(CommandManifest, ListsEveryTableCommandInOrder) {
    const auto m = manifest();
    const auto table = vantrel::command_table();
    ASSERT_EQ(m["commands"].size(), table.size());
    for (std::size_t i = 0; i < table.size(); ++i) EXPECT_EQ(m["commands"][i]["name"], table[i].name);
}

struct ShapeCase {
    const char* command;
    const char* args;  // [{"key","type","optional"}] or null
    const char* reply;
};

void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.command; }

class CommandShapeTest : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(CommandShapeTest, ArgumentsInDeclaredOrderAndReply) {
    const auto& c = GetParam();
    const auto m = manifest();
    const auto& entry = find_named(m["commands"], c.command);
    ASSERT_FALSE(entry.is_null()) << c.command;
    EXPECT_EQ(entry["args"], json::parse(c.args));
    EXPECT_EQ(entry["reply"], c.reply);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CommandShapeTest,
    ::testing::Values(
        ShapeCase{"greet", R"([{"key":"name","type":"string","optional":false}])", "string"},
        ShapeCase{"get_transactions", R"([{"key":"limit","type":"number","optional":true}])", "Transaction[]"},
        ShapeCase{"create_transaction",
                  R"([{"key":"date","type":"string","optional":false},
                      {"key":"transactionType","type":"string","optional":false},
                      {"key":"amount","type":"number","optional":false},
                      {"key":"description","type":"string","optional":true},
                      {"key":"category","type":"string","optional":true}])",
                  "Transaction"},
        ShapeCase{"create_vendor", R"([{"key":"input","type":"CreateVendorInput","optional":false}])", "Vendor"},
        ShapeCase{"get_api_key", "[]", "[string, string]"},
        ShapeCase{"delete_vendor", R"([{"key":"id","type":"string","optional":false}])", "null"},
        // Host commands the page calls are typed from their declarations; the others stay open.
        ShapeCase{"plugin:dialog|confirm",
                  R"([{"key":"message","type":"string","optional":false},
                      {"key":"title","type":"string","optional":true},
                      {"key":"kind","type":"string","optional":true},
                      {"key":"okButtonLabel","type":"string","optional":true},
                      {"key":"cancelButtonLabel","type":"string","optional":true}])",
                  "boolean"},
        ShapeCase{"plugin:dialog|open", R"([{"key":"options","type":"FileDialogOptions","optional":true}])",
                  "string | string[] | null"},
        ShapeCase{"plugin:dialog|save_file",
                  R"([{"key":"options","type":"SaveFileOptions","optional":false},
                      {"key":"contents","type":"string","optional":false}])",
                  "string | null"},
        ShapeCase{"plugin:event|listen",
                  R"([{"key":"event","type":"string","optional":false},
                      {"key":"target","type":"ListenTarget","optional":false},
                      {"key":"handler","type":"number","optional":false}])",
                  "number"},
        ShapeCase{"plugin:updater|check", "[]", "OfferedUpdate | null"},
        ShapeCase{"plugin:process|restart", "[]", "null"},
        ShapeCase{"plugin:dialog|ask", "null", "unknown"}));

TEST(CommandManifest, DescribesEachRecordOnceWithItsFields) {
    const auto m = manifest();
    std::vector<std::string> names;
    for (const auto& r : m["records"]) names.push_back(r["name"]);
    auto sorted = names;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());

    const auto& vendor_input = find_named(m["records"], "CreateVendorInput");
    ASSERT_FALSE(vendor_input.is_null());
    EXPECT_EQ(vendor_input["fields"][0], json::parse(R"({"key":"vendor_name","type":"string","optional":false})"));
    EXPECT_FALSE(vendor_input.contains("extends"));

    // A stored message is a chat message with its place in a conversation: its fields are all
    // listed, in the order of its JSON, and the page declares it as extending the chat message.
    const auto& message = find_named(m["records"], "Message");
    ASSERT_FALSE(message.is_null());
    std::vector<std::string> keys;
    for (const auto& f : message["fields"]) keys.push_back(f["key"]);
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "conversation_id", "role", "content", "metadata_json", "created_at"}));
    EXPECT_EQ(message["extends"], json({"ChatMessage"}));
    const std::string page = vantrel::command_manifest_typescript();
    EXPECT_NE(page.find("export interface Message extends ChatMessage {\n  id: string;\n  conversation_id: string;\n"
                        "  metadata_json?: string | null;\n  created_at: string;\n}\n"),
              std::string::npos);
}

TEST(PageGrants, DerivedFromTheTableAndTheReviewedList) {
    using namespace vantrel::permissions;
    EXPECT_TRUE(grant_problems(vantrel::command_table(), granted_not_built(), allowed_plugin_commands()).empty());
    // The host's own exit is declared but never granted.
    const auto grants = allowed_plugin_commands();
    EXPECT_FALSE(std::binary_search(grants.begin(), grants.end(), "plugin:process|exit"));
    EXPECT_TRUE(std::binary_search(grants.begin(), grants.end(), "plugin:process|restart"));
}

TEST(PageGrants, ProblemsAreNamed) {
    using namespace vantrel::permissions;
    const auto table = vantrel::command_table();
    const std::array<std::string_view, 1> not_built = {"plugin:menu|new"};

    const std::array<std::string_view, 2> unknown = {"plugin:dialog|open", "plugin:nowhere|at_all"};
    EXPECT_EQ(grant_problems(table, not_built, unknown),
              std::vector<std::string>{"grant names an unknown command: plugin:nowhere|at_all"});

    const std::array<std::string_view, 2> stale = {"plugin:menu|new", "plugin:dialog|open"};
    EXPECT_EQ(grant_problems(table, stale, std::span<const std::string_view>{}),
              std::vector<std::string>{"built but still listed as not built: plugin:dialog|open"});

    const std::array<std::string_view, 1> app_name = {"get_customers"};
    const auto problems = grant_problems(table, app_name, std::span<const std::string_view>{});
    EXPECT_NE(std::find(problems.begin(), problems.end(), "not a host command: get_customers"), problems.end());
}

TEST(PageGrants, PlannedCommandsAreNotBuilt) {
    const auto table = vantrel::command_table();
    for (const auto name : vantrel::planned_commands())
        EXPECT_TRUE(std::none_of(table.begin(), table.end(), [&](const auto& e) { return e.name == name; }))
            << name << " is built: take it off the planned list";
}

TEST(PageGrants, HostRefusesABodyForAnUndeclaredCommand) {
    vantrel::ipc::IpcBridge bridge(nullptr, vantrel::permissions::host_access());
    const auto body = [](const std::string&, vantrel::ipc::PageReply reply) { reply(true, "null"); };
    EXPECT_NO_THROW(bridge.add_plugin_command("plugin:dialog|ask", body));
    EXPECT_THROW(bridge.add_plugin_command("plugin:dialog|ask_twice", body), std::logic_error);
}

// The page's open dialog and drop check take the import's file kinds from here.
TEST(CommandManifest, ListsTheImportExtensions) {
    EXPECT_EQ(manifest()["import_extensions"], json({"csv", "xlsx", "xls", "txt"}));
}

TEST(CommandManifest, PageDeclarationsAreCurrent) {
    const auto path = std::filesystem::path(VANTREL_TEST_FIXTURES) / "../../frontend/src/ipc/commands.generated.ts";
    std::ifstream in(path);
    ASSERT_TRUE(in) << path;
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_TRUE(text.str() == vantrel::command_manifest_typescript())
        << "the page's declarations are out of date: run ninja -C build page-declarations";
}

}  // namespace
