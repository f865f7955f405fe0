// vantrel-http-host: the back end and the embedded page over HTTP on
// 127.0.0.1, for browser tests. Runs the application's start-up steps without
// a window, prints
//   listening http://127.0.0.1:PORT/?vt=TOKEN
// and serves until standard input closes or the process is told to stop.
//
// The desktop's dialogs are the test's to answer: each dialog the page asks
// for is announced on standard output as
//   dialog {"kind":"save","title":null,"defaultPath":"a.csv",...}
// and answered, in the order asked, by a line on standard input
//   answer <JSON>   (true or false for a question; a path, a list of paths or
//                    null for a file choice)

#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <deque>
#include <functional>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

#include "ai/provider_endpoints.hpp"
#include "ai/chat_stream.hpp"
#include "app_setup.hpp"
#include "command_table.hpp"
#include "ipc/router.hpp"
#include "lib.hpp"
#include "permissions.hpp"
#include "ipc/state.hpp"
#include "platform/app.hpp"
#include "http_host.hpp"
#ifdef VANTREL_TEST_ENDPOINTS
#include "tools/test_endpoints.hpp"
#endif
#include "ipc/page_bridge.hpp"
#include "platform/plugins.hpp"
#include "plugins/desktop_plugins.hpp"
#include "services/dialogs.hpp"

namespace {

class BridgeEvents final : public vantrel::ipc::EventSink {
public:
    explicit BridgeEvents(vantrel::ipc::IpcBridge*& bridge) : bridge_(bridge) {}
    std::expected<void, std::string> emit(std::string_view event, std::string_view payload_json) override {
        if (bridge_) bridge_->emit(event, payload_json.empty() ? std::string_view("null") : payload_json);
        return {};
    }

private:
    vantrel::ipc::IpcBridge*& bridge_;
};

// The dialogs, answered by the test over standard input and output.
class ScriptedDialogs final : public vantrel::Dialogs {
public:
    void show_message(const vantrel::MessageDialogArgs& args, Buttons buttons,
                      std::function<void(bool)> answered) override {
        const char* kind = buttons == Buttons::Ok ? "message" : buttons == Buttons::YesNo ? "ask" : "confirm";
        ask({{"kind", kind}, {"message", args.message}, {"title", optional(args.title)}},
            [answered = std::move(answered)](const nlohmann::json& answer) { answered(answer == true); });
    }

    void choose_files(const vantrel::FileDialogArgs& args, bool save,
                      std::function<void(std::vector<std::string>)> chosen) override {
        nlohmann::json filters = nlohmann::json::array();
        for (const auto& f : args.filters) filters.push_back({{"name", f.name}, {"extensions", f.extensions}});
        ask({{"kind", save ? "save" : "open"}, {"title", optional(args.title)}, {"defaultPath", optional(args.default_path)},
             {"filters", filters}, {"multiple", args.multiple}, {"directory", args.directory}},
            [chosen = std::move(chosen)](const nlohmann::json& answer) {
                std::vector<std::string> paths;
                if (answer.is_string()) paths.push_back(answer.get<std::string>());
                if (answer.is_array())
                    for (const auto& p : answer)
                        if (p.is_string()) paths.push_back(p.get<std::string>());
                chosen(std::move(paths));
            });
    }

    // One line of the test's: the answer to the oldest dialog still open.
    void answer(std::string_view json_text) {
        std::function<void(const nlohmann::json&)> answered;
        {
            std::lock_guard lock(mutex_);
            if (open_.empty()) return;
            answered = std::move(open_.front());
            open_.pop_front();
        }
        auto answer = nlohmann::json::parse(json_text, nullptr, false);
        answered(answer.is_discarded() ? nlohmann::json() : answer);
    }

private:
    static nlohmann::json optional(const std::optional<std::string>& text) {
        return text ? nlohmann::json(*text) : nlohmann::json();
    }

    void ask(const nlohmann::json& shown, std::function<void(const nlohmann::json&)> answered) {
        std::lock_guard lock(mutex_);
        open_.push_back(std::move(answered));
        std::printf("dialog %s\n", shown.dump().c_str());
        std::fflush(stdout);
    }

    std::mutex mutex_;
    std::deque<std::function<void(const nlohmann::json&)>> open_;
};

}  // namespace

int main() {
    std::signal(SIGPIPE, SIG_IGN);
    auto states = std::make_shared<vantrel::ipc::StateRegistry>();
#ifdef VANTREL_TEST_ENDPOINTS
    // The browser tests' build only: the outside services answer from loopback fakes.
    vantrel::aim_at_test_endpoints(*states);
#endif
    auto data_dir = vantrel::setup_backend(*states);
    if (!data_dir) {
        std::fprintf(stderr, "Failed to setup app: %s\n", data_dir.error().c_str());
        return 1;
    }
    vantrel::start_knowledge_pack_seeding(states);
    vantrel::ipc::IpcBridge* bridge_ref = nullptr;
    vantrel::ipc::Router router(vantrel::command_table(), states, std::make_shared<BridgeEvents>(bridge_ref),
                                *data_dir);
    vantrel::ipc::IpcBridge bridge(
        [&router](std::string_view name, std::string args, vantrel::ipc::PageReply reply) {
            return vantrel::dispatch_to(router, name, std::move(args), std::move(reply));
        },
        vantrel::permissions::host_access());
    bridge_ref = &bridge;
    vantrel::platform::add_core_plugin_commands(bridge);
    auto dialogs = std::make_shared<ScriptedDialogs>();
    vantrel::plugins::add_dialog_plugin(bridge, dialogs);
    // The update check, as the window offers it (no progress channel here).
    vantrel::platform::add_updater_plugin(
        bridge, vantrel::platform::PluginHost{[] { return static_cast<GtkWindow*>(nullptr); },
                                              [](std::uint32_t, std::string) {}});

    vantrel::ipc::HttpHost host(bridge);
    std::printf("listening %s\n", host.entry_url().c_str());
    std::fflush(stdout);

    std::string line;
    while (std::getline(std::cin, line)) {
        constexpr std::string_view kAnswer = "answer ";
        if (line.starts_with(kAnswer)) dialogs->answer(std::string_view(line).substr(kAnswer.size()));
    }
    // Open event streams and running commands end with the process; nothing
    // of theirs needs tearing down.
    std::fflush(stdout);
    std::_Exit(0);
}
