// The opener, dialog and notification commands as the page calls them, with
// the desktop replaced by recorders: what reaches the desktop and what the
// page is answered.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <future>
#include <mutex>
#include <set>

#include <nlohmann/json.hpp>

#include "command_table.hpp"
#include "database_test_support.hpp"
#include "ipc/page_bridge.hpp"
#include "permissions.hpp"
#include "plugins/desktop_plugins.hpp"

using namespace vantrel;

namespace {

class OwnPage final : public ipc::PageConnection {
public:
    std::string_view window_label() const override { return "main"; }
    bool local_origin() const override { return true; }
    void deliver(std::uint32_t, std::string_view, std::uint32_t, std::string_view) override {}
};

struct Answer {
    bool ok = false;
    std::string text;
    bool operator==(const Answer&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Answer& a) { return out << (a.ok ? "ok " : "error ") << a.text; }

// Calls a command and waits for its one answer, from whichever thread gives it.
Answer call(ipc::IpcBridge& bridge, std::string_view name, std::string args) {
    auto answered = std::make_shared<std::promise<Answer>>();
    auto answer = answered->get_future();
    bridge.handle(std::make_shared<OwnPage>(), name, std::move(args),
                  [answered](bool ok, std::string text) { answered->set_value({ok, std::move(text)}); });
    return answer.get();
}

class RecordingOpener final : public Opener {
public:
    std::expected<void, std::string> open_url(std::string_view url) override { return record("url " + std::string(url)); }
    std::expected<void, std::string> open_path(std::string_view path) override {
        return record("path " + std::string(path));
    }

    std::vector<std::string> seen() {
        std::lock_guard lock(mutex_);
        return seen_;
    }
    std::string failure;  // set before calls

private:
    std::expected<void, std::string> record(std::string what) {
        std::lock_guard lock(mutex_);
        seen_.push_back(std::move(what));
        if (!failure.empty()) return std::unexpected(failure);
        return {};
    }
    std::mutex mutex_;
    std::vector<std::string> seen_;
};

TEST(OpenerCommands, OpenOnlyAdmittedAddressesAndSayWhatFailed) {
    auto opener = std::make_shared<RecordingOpener>();
    ipc::IpcBridge bridge(nullptr, vantrel::permissions::host_access());
    plugins::add_opener_plugin(bridge, opener);

    EXPECT_EQ(call(bridge, "plugin:opener|open_url", R"({"url":"https://example.com/help"})"), (Answer{true, "null"}));
    EXPECT_EQ(call(bridge, "plugin:opener|open_url", R"({"url":"file:///etc/passwd"})"),
              (Answer{false, "Not allowed to open url file:///etc/passwd"}));
    EXPECT_FALSE(call(bridge, "plugin:opener|open_url", "{}").ok);
    // Without a file manager that selects items, the first item's folder opens.
    EXPECT_EQ(call(bridge, "plugin:opener|reveal_item_in_dir", R"({"paths":["/data/a.csv","/other/b.csv"]})"),
              (Answer{true, "null"}));
    EXPECT_EQ(opener->seen(), (std::vector<std::string>{"url https://example.com/help", "path /data"}));

    opener->failure = "no application handles it";
    EXPECT_EQ(call(bridge, "plugin:opener|open_url", R"({"url":"mailto:help@example.com"})"),
              (Answer{false, "Failed to open mailto:help@example.com: no application handles it"}));
}

// Answers every dialog as scripted and records what it was asked to show.
class ScriptedDialogs final : public Dialogs {
public:
    void show_message(const MessageDialogArgs& args, Buttons buttons,
                      std::function<void(bool)> answered) override {
        shown.push_back(args.message + " " + std::to_string(static_cast<int>(buttons)));
        answered(accept);
    }
    void choose_files(const FileDialogArgs& args, bool save,
                      std::function<void(std::vector<std::string>)> chosen) override {
        shown.push_back(std::string(save ? "save" : "open") + (args.multiple ? " multiple" : "") +
                        (args.default_path ? " " + *args.default_path : ""));
        chosen(paths);
    }

    bool accept = true;
    std::vector<std::string> paths;
    std::vector<std::string> shown;
};

TEST(DialogCommands, AnswerWithTheUsersChoice) {
    auto dialogs = std::make_shared<ScriptedDialogs>();
    ipc::IpcBridge bridge(nullptr, vantrel::permissions::host_access());
    plugins::add_dialog_plugin(bridge, dialogs);
    struct Case {
        const char* command;
        std::string args;
        bool accept;
        std::vector<std::string> paths;
        std::string answer;
    };
    const std::vector<Case> cases = {
        {"plugin:dialog|message", R"({"message":"Saved"})", true, {}, "null"},
        {"plugin:dialog|message", R"({"message":"Saved"})", false, {}, "null"},
        {"plugin:dialog|confirm", R"({"message":"Delete?"})", true, {}, "true"},
        {"plugin:dialog|confirm", R"({"message":"Delete?"})", false, {}, "false"},
        {"plugin:dialog|ask", R"({"message":"Sure?"})", false, {}, "false"},
        {"plugin:dialog|open", R"({"options":{}})", true, {"/tmp/a.csv"}, R"("/tmp/a.csv")"},
        {"plugin:dialog|open", R"({"options":{"multiple":true}})", true, {"/tmp/a", "/tmp/b"}, R"(["/tmp/a","/tmp/b"])"},
        {"plugin:dialog|open", R"({"options":{}})", true, {}, "null"},
        {"plugin:dialog|save", R"({"options":{"multiple":true}})", true, {"/tmp/out.csv"}, R"("/tmp/out.csv")"},
    };
    for (const auto& c : cases) {
        dialogs->accept = c.accept;
        dialogs->paths = c.paths;
        EXPECT_EQ(call(bridge, c.command, c.args), (Answer{true, c.answer})) << c.command << " " << c.args;
    }
    EXPECT_EQ(dialogs->shown[0], "Saved 0");
    EXPECT_EQ(dialogs->shown[2], "Delete? 1");
    EXPECT_EQ(dialogs->shown[4], "Sure? 2");
    EXPECT_EQ(dialogs->shown[8], "save multiple");

    // A malformed call never shows anything.
    const auto before = dialogs->shown.size();
    EXPECT_FALSE(call(bridge, "plugin:dialog|confirm", "{}").ok);
    EXPECT_EQ(dialogs->shown.size(), before);
}

TEST(DialogCommands, SaveFileWritesOnlyWhereTheUserChose) {
    namespace fs = std::filesystem;
    auto dialogs = std::make_shared<ScriptedDialogs>();
    ipc::IpcBridge bridge(nullptr, vantrel::permissions::host_access());
    plugins::add_dialog_plugin(bridge, dialogs);
    dbtest::TempDir dir;
    const std::string text = "Name,Notes\n\"Caf\xc3\xa9 licence\",\"line one\nline \"\"two\"\"\"\n";
    const auto save = [&](std::vector<std::string> chosen, std::string contents = "") {
        dialogs->paths = std::move(chosen);
        nlohmann::json args = {{"options", {{"defaultPath", "wardel-export-2025-06-30.csv"}}},
                               {"contents", contents.empty() ? text : contents}};
        return call(bridge, "plugin:dialog|save_file", args.dump());
    };
    const auto files = [&] {
        std::set<std::string> names;
        for (const auto& e : fs::recursive_directory_iterator(dir.path())) names.insert(e.path().filename().string());
        return names;
    };

    // Cancelled: the answer is null and nothing is written anywhere.
    EXPECT_EQ(save({}), (Answer{true, "null"}));
    EXPECT_EQ(dialogs->shown.back(), "save wardel-export-2025-06-30.csv");
    EXPECT_EQ(files(), std::set<std::string>{});

    // Chosen: exactly the text's bytes at that path, which is the answer.
    const fs::path chosen = dir / "register.csv";
    EXPECT_EQ(save({chosen}), (Answer{true, "\"" + chosen.string() + "\""}));
    EXPECT_EQ(dbtest::read_file(chosen), text);
    EXPECT_EQ(files(), std::set<std::string>{"register.csv"});

    // Saved over a file the user keeps private: replaced whole, its permissions kept.
    ASSERT_EQ(::chmod(chosen.c_str(), 0640), 0);
    EXPECT_TRUE(save({chosen}, "second\n").ok);
    EXPECT_EQ(dbtest::read_file(chosen), "second\n");
    struct stat st{};
    ASSERT_EQ(::stat(chosen.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    // A write that fails says where and why, and leaves nothing behind.
    const fs::path missing = dir / "gone" / "register.csv";
    EXPECT_EQ(save({missing}), (Answer{false, "Failed to save " + missing.string() + ": No such file or directory"}));
    EXPECT_EQ(save({"register.csv"}), (Answer{false, "Failed to save register.csv: not a full path"}));
    EXPECT_EQ(files(), std::set<std::string>{"register.csv"});

    // The page proposes a name only, and sends text: anything else is refused before a dialog shows.
    const auto shown_before = dialogs->shown.size();
    dialogs->paths = {chosen};
    for (const std::string args : {
             R"({"options":{"defaultPath":"../escape.csv"},"contents":"x"})",
             R"({"options":{"defaultPath":"/etc/cron.d/job"},"contents":"x"})",
             R"({"options":{"defaultPath":"reports/a.csv"},"contents":"x"})",
             R"({"options":{"defaultPath":".."},"contents":"x"})",
             R"({"options":{"defaultPath":""},"contents":"x"})",
             R"({"options":{},"contents":"x"})",
             R"({"contents":"x"})",
             R"({"options":{"defaultPath":"a.csv","multiple":true},"contents":"x"})",
             R"({"options":{"defaultPath":"a.csv"}})",
             R"({"options":{"defaultPath":"a.csv"},"contents":[120]})",
         }) {
        EXPECT_FALSE(call(bridge, "plugin:dialog|save_file", args).ok) << args;
    }
    EXPECT_EQ(dialogs->shown.size(), shown_before);
    EXPECT_EQ(dbtest::read_file(chosen), "second\n");
}

class RecordingNotifier final : public Notifier {
public:
    std::expected<void, std::string> notify(std::string_view title, std::string_view body) override {
        return notify_with_icon(title, body, "");
    }
    std::expected<void, std::string> notify_with_icon(std::string_view title, std::string_view body,
                                                      std::string_view icon) override {
        std::lock_guard lock(mutex_);
        shown_.push_back(std::string(title) + "|" + std::string(body) + "|" + std::string(icon));
        if (std::string_view(title) == "refused") return std::unexpected(std::string("Failed to show notification: no service"));
        return {};
    }
    std::vector<std::string> shown() {
        std::lock_guard lock(mutex_);
        return shown_;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> shown_;
};

TEST(NotificationCommands, ShowThroughTheNotifierAndStopABatchAtTheFirstFailure) {
    auto notifier = std::make_shared<RecordingNotifier>();
    ipc::IpcBridge bridge(nullptr, vantrel::permissions::host_access());
    plugins::add_notification_plugin(bridge, notifier);

    EXPECT_EQ(call(bridge, "plugin:notification|notify", R"({"options":{"title":"Expiring","body":"2 documents"}})"),
              (Answer{true, "null"}));
    EXPECT_EQ(call(bridge, "plugin:notification|notify", R"({"options":{"title":"refused"}})"),
              (Answer{false, "Failed to show notification: no service"}));
    EXPECT_EQ(call(bridge, "plugin:notification|batch",
                   R"({"notifications":[{"title":"one","icon":"dialog-warning"},{"title":"refused"},{"title":"never"}]})"),
              (Answer{false, "Failed to show notification: no service"}));
    EXPECT_EQ(notifier->shown(), (std::vector<std::string>{"Expiring|2 documents|", "refused||", "one||dialog-warning",
                                                           "refused||"}));
    EXPECT_EQ(call(bridge, "plugin:notification|is_permission_granted", "{}"), (Answer{true, "true"}));
    EXPECT_EQ(call(bridge, "plugin:notification|create_channel", "{}"),
              (Answer{false, "Notification channels and listeners are not supported on this platform"}));
}

}  // namespace
