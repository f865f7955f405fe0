// vantrel-http-host: the back end and the embedded page over HTTP on
// 127.0.0.1, for browser tests. Runs the application's start-up steps without
// a window, prints
//   listening http://127.0.0.1:PORT/?vt=TOKEN
// and serves until standard input closes or the process is told to stop.

#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

#include "ai/chat_stream.hpp"
#include "app_setup.hpp"
#include "command_table.hpp"
#include "ipc/router.hpp"
#include "lib.hpp"
#include "ipc/state.hpp"
#include "platform/app.hpp"
#include "http_host.hpp"
#ifdef VANTREL_TEST_ENDPOINTS
#include "tools/test_endpoints.hpp"
#endif
#include "ipc/page_bridge.hpp"
#include "platform/plugins.hpp"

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
    vantrel::ipc::IpcBridge* bridge_ref = nullptr;
    vantrel::ipc::Router router(vantrel::command_table(), states, std::make_shared<BridgeEvents>(bridge_ref),
                                *data_dir);
    vantrel::ipc::IpcBridge bridge([&router](std::string_view name, std::string args,
                                                  vantrel::ipc::PageReply reply) {
        return vantrel::dispatch_to(router, name, std::move(args), std::move(reply));
    });
    bridge_ref = &bridge;
    vantrel::platform::add_core_plugin_commands(bridge);
    // The update check, as the window offers it (no progress channel here).
    vantrel::platform::add_updater_plugin(
        bridge, vantrel::platform::PluginHost{[] { return static_cast<GtkWindow*>(nullptr); },
                                              [](std::uint32_t, std::string) {}});

    vantrel::ipc::HttpHost host(bridge);
    std::printf("listening %s\n", host.entry_url().c_str());
    std::fflush(stdout);

    std::string line;
    while (std::getline(std::cin, line)) {
    }
    // Open event streams and running commands end with the process; nothing
    // of theirs needs tearing down.
    std::fflush(stdout);
    std::_Exit(0);
}
