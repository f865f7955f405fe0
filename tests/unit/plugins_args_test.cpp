// What the opener, dialog and notification plug-ins accept from the page.

#include <gtest/gtest.h>

#include "plugins/plugin_args.hpp"

using namespace vantrel::plugins;

namespace {

TEST(OpenerCheck, OpensOnlyMailTelephoneAndWebAddresses) {
    for (const char* ok : {"https://example.com/privacy", "http://localhost:3000/", "mailto:help@example.com",
                           "tel:+61299999999", "HTTPS://EXAMPLE.COM"})
        EXPECT_TRUE(opener_check(ok)) << ok;
    for (const char* refused : {"file:///etc/passwd", "vantrel://auth/callback", "javascript:alert(1)",
                                "ftp://example.com/", "smb://server/share", "", "https:/x", "/usr/bin/xterm"}) {
        const auto r = opener_check(refused);
        ASSERT_FALSE(r) << refused;
        EXPECT_EQ(r.error(), std::string("Not allowed to open url ") + refused);
    }
}

TEST(OpenerArgs, NeedsAUrlAndNoProgramOfThePagesChoice) {
    EXPECT_EQ(parse_open_url_args(R"({"url":"https://example.com"})")->url, "https://example.com");
    EXPECT_EQ(parse_open_url_args("{}").error(),
              "invalid args `url` for command `open_url`: command open_url missing required key url");
    EXPECT_FALSE(parse_open_url_args(R"({"url":"https://example.com","with":"xterm"})"));
    EXPECT_TRUE(parse_open_url_args(R"({"url":"https://example.com","with":null})"));
    EXPECT_EQ(*parse_reveal_args(R"({"path":"/tmp/a"})"), std::vector<std::string>{"/tmp/a"});
    EXPECT_EQ(*parse_reveal_args(R"({"paths":["/tmp/a","/tmp/b"]})"), (std::vector<std::string>{"/tmp/a", "/tmp/b"}));
    EXPECT_FALSE(parse_reveal_args("{}"));
}

TEST(DialogArgs, MessageAndConfirmation) {
    auto m = parse_message_dialog_args("confirm", R"({"message":"Delete this vendor?"})");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->message, "Delete this vendor?");
    EXPECT_EQ(m->kind, MessageKind::Info);
    EXPECT_FALSE(m->title);

    auto full = parse_message_dialog_args(
        "ask", R"({"message":"m","title":"T","kind":"warning","okButtonLabel":"Go","cancelButtonLabel":"Stop"})");
    ASSERT_TRUE(full);
    EXPECT_EQ(full->kind, MessageKind::Warning);
    EXPECT_EQ(full->title, "T");
    EXPECT_EQ(full->ok_label, "Go");
    EXPECT_EQ(full->cancel_label, "Stop");

    EXPECT_EQ(parse_message_dialog_args("message", "{}").error(),
              "invalid args `message` for command `message`: command message missing required key message");
    EXPECT_FALSE(parse_message_dialog_args("message", R"({"message":5})"));
    EXPECT_FALSE(parse_message_dialog_args("message", R"({"message":"m","kind":"loud"})"));
}

TEST(DialogArgs, FileChoiceOptionsAndAnswers) {
    auto open = parse_file_dialog_args(
        "open", R"({"options":{"multiple":false,"filters":[{"name":"Spreadsheets","extensions":["csv","xlsx","xls"]}]}})");
    ASSERT_TRUE(open) << open.error();
    EXPECT_FALSE(open->multiple);
    ASSERT_EQ(open->filters.size(), 1u);
    EXPECT_EQ(open->filters[0].name, "Spreadsheets");
    EXPECT_EQ(open->filters[0].extensions, (std::vector<std::string>{"csv", "xlsx", "xls"}));

    EXPECT_TRUE(parse_file_dialog_args("save", "{}"));
    auto dir = parse_file_dialog_args("open", R"({"options":{"directory":true,"defaultPath":"/tmp","title":"Pick"}})");
    ASSERT_TRUE(dir);
    EXPECT_TRUE(dir->directory);
    EXPECT_EQ(dir->default_path, "/tmp");
    EXPECT_FALSE(parse_file_dialog_args("open", R"({"options":{"filters":[{"name":"x"}]}})"));
    EXPECT_FALSE(parse_file_dialog_args("open", R"({"options":{"multiple":"yes"}})"));

    EXPECT_EQ(file_dialog_result_json({}, false), "null");
    EXPECT_EQ(file_dialog_result_json({}, true), "null");
    EXPECT_EQ(file_dialog_result_json({"/home/me/sales \"Q1\".csv"}, false), R"("/home/me/sales \"Q1\".csv")");
    EXPECT_EQ(file_dialog_result_json({"/a", "/b"}, true), R"(["/a","/b"])");
}

TEST(NotificationArgs, TitleBodyAndBatch) {
    auto n = parse_notification_args("notify", R"({"options":{"title":"Expiring","body":"2 documents"}})");
    ASSERT_TRUE(n);
    EXPECT_EQ(n->title, "Expiring");
    EXPECT_EQ(n->body, "2 documents");
    EXPECT_FALSE(n->icon);
    EXPECT_EQ(parse_notification_args("notify", "{}").error(),
              "invalid args `options` for command `notify`: command notify missing required key options");
    EXPECT_FALSE(parse_notification_args("notify", R"({"options":{"title":3}})"));

    auto batch = parse_notification_batch_args(R"({"notifications":[{"title":"a"},{"title":"b","body":"c"}]})");
    ASSERT_TRUE(batch);
    ASSERT_EQ(batch->size(), 2u);
    EXPECT_EQ((*batch)[1].body, "c");
    EXPECT_FALSE(parse_notification_batch_args("{}"));
}

}  // namespace
