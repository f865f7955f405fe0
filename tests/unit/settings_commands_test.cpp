// The settings commands as the page calls them.

#include <gtest/gtest.h>

#include "command_test_support.hpp"
#include "credential_test_support.hpp"

namespace vantrel {
namespace {

using cmdtest::Harness;

class SettingsCommands : public ::testing::Test {
protected:
    Harness h{std::make_shared<credtest::MemoryCredentialStore>()};

    std::string get(const std::string& key_json) {
        auto r = h.call("get_setting", R"({"key":)" + key_json + "}");
        return r ? *r : "error: " + r.error();
    }
    void save(const std::string& key_json, const std::string& value_json) {
        auto r = h.call("save_setting", R"({"key":)" + key_json + R"(,"value":)" + value_json + "}");
        ASSERT_TRUE(r) << r.error();
        EXPECT_EQ(*r, "null");
    }
};

TEST_F(SettingsCommands, AbsentEmptyAndWrittenValuesAreDifferentAnswers) {
    EXPECT_EQ(get(R"("ai_name")"), "null");
    save(R"("ai_name")", R"("")");
    EXPECT_EQ(get(R"("ai_name")"), R"("")");
    save(R"("ai_name")", R"("Kavel")");
    save(R"("ai_name")", R"("Ada")");
    EXPECT_EQ(get(R"("ai_name")"), R"("Ada")");

    // Keys compare exactly: case and blanks make other keys; the empty key is a key.
    EXPECT_EQ(get(R"("AI_NAME")"), "null");
    EXPECT_EQ(get(R"(" ai_name")"), "null");
    save(R"("")", R"("empty key")");
    EXPECT_EQ(get(R"("")"), R"("empty key")");

    // JSON text comes back as one string holding it byte for byte.
    save(R"("dashboard_pinned_metrics")", R"("[\"revenue\",\"profit\"]")");
    EXPECT_EQ(get(R"("dashboard_pinned_metrics")"), R"("[\"revenue\",\"profit\"]")");
}

TEST_F(SettingsCommands, WritesStampTheRowWithTheCurrentUtcTime) {
    save(R"("k")", R"("v")");
    auto guard = h.db->lock();
    auto stamp = (*guard)->query_value<std::string>("SELECT updated_at FROM settings WHERE key = 'k'");
    ASSERT_TRUE(stamp);
    EXPECT_TRUE(stamp->ends_with("+00:00")) << *stamp;
    EXPECT_EQ((*stamp)[10], 'T') << *stamp;
}

TEST_F(SettingsCommands, AllSettingsAreKeyValuePairsEachKeyOnce) {
    EXPECT_EQ(h.call("get_all_settings").value(), "[]");
    save(R"("a")", R"("1")");
    save(R"("b")", R"("2")");
    save(R"("a")", R"("3")");
    // A rewritten key moves to the end of the table's order.
    EXPECT_EQ(h.call("get_all_settings").value(), R"([["b","2"],["a","3"]])");
}

TEST_F(SettingsCommands, ArgumentsAreRefusedBeforeAnythingIsWritten) {
    const std::string null_value =
        "invalid args `value` for command `save_setting`: invalid type: null, expected a string";
    EXPECT_EQ(h.call("save_setting", R"({"key":"k","value":null})").error(), null_value);
    EXPECT_EQ(h.call("save_setting", "{}").error(),
              "invalid args `key` for command `save_setting`: command save_setting missing required key key");
    EXPECT_EQ(h.call("get_setting", R"({"key":5})").error(),
              "invalid args `key` for command `get_setting`: invalid type: integer `5`, expected a string");
    EXPECT_EQ(h.call("get_setting", R"({"key":null})").error(),
              "invalid args `key` for command `get_setting`: invalid type: null, expected a string");
    EXPECT_EQ(h.count("SELECT count(*) FROM settings"), 0);
}

TEST_F(SettingsCommands, DatabaseFailuresAnswerSqliteOwnText) {
    h.exec("DROP TABLE settings");
    EXPECT_EQ(h.call("get_setting", R"({"key":"k"})").error(), "no such table: settings");
    EXPECT_EQ(h.call("save_setting", R"({"key":"k","value":"v"})").error(), "no such table: settings");
    EXPECT_EQ(h.call("get_all_settings").error(), "no such table: settings");
}

TEST_F(SettingsCommands, AValueThatIsNotTextFailsTheWholeList) {
    h.exec("INSERT INTO settings (key, value, updated_at) VALUES ('a', 'x', 't'), ('b', x'41', 't')");
    EXPECT_EQ(h.call("get_setting", R"({"key":"b"})").error(), "Invalid column type Blob at index: 0, name: value");
    EXPECT_EQ(h.call("get_all_settings").error(), "Invalid column type Blob at index: 1, name: value");
}

}  // namespace
}  // namespace vantrel
