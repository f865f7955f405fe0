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

#include "ai/provider_endpoints.hpp"
#include "ai/chat_stream.hpp"
#include "app_setup.hpp"
#include "command_table.hpp"
#include "ipc/router.hpp"
#include "lib.hpp"
#include "ipc/state.hpp"
#include "platform/app.hpp"
#include "http_host.hpp"
#ifdef VANTREL_TEST_ENDPOINTS
#include "ai/chat_stream.hpp"
#include "commands/api_key.hpp"
#include "knowledge_pack/store.hpp"
#include "xero/connection.hpp"
#include "tools/qbo_test_endpoints.hpp"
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
#ifdef VANTREL_TEST_ENDPOINTS
    // The browser tests' build only: the AI providers answer from loopback fakes.
    {
        vantrel::AiProviderEndpoints endpoints;
        if (const char* url = std::getenv("VANTREL_TEST_OPENAI_URL")) endpoints.openai = url;
        if (const char* url = std::getenv("VANTREL_TEST_ANTHROPIC_URL")) endpoints.anthropic = url;
        vantrel::set_ai_provider_endpoints_for_testing(std::move(endpoints));
    }
    // ... the local model commands at theirs ...
    if (const char* url = std::getenv("VANTREL_TEST_LOCAL_MODEL_URL"); url && *url)
        vantrel::set_local_model_server_url_for_testing(url);
    // ... Xero's hosts at a loopback fake, and its callback listener on a port of the test's choosing
    // (the redirect address the consent page is given still names the usual port).
    if (const char* url = std::getenv("VANTREL_TEST_XERO_URL"); url && *url)
        vantrel::set_xero_endpoints_for_testing(vantrel::XeroEndpoints{url, url, url});
    if (const char* port = std::getenv("VANTREL_TEST_XERO_CALLBACK_PORT"); port && *port)
        vantrel::set_xero_callback_port_for_testing(static_cast<std::uint16_t>(std::atoi(port)));
    // ... and QuickBooks at its fakes.
    vantrel::aim_quickbooks_at_test_fakes();
#endif
    auto states = std::make_shared<vantrel::ipc::StateRegistry>();
#ifdef VANTREL_TEST_ENDPOINTS
    // ... or every model server at one fake, and a packs folder of the test's own.
    if (const char* url = std::getenv("VANTREL_TEST_MODEL_URL"); url && *url) {
        vantrel::set_local_model_server_url_for_testing(url);
        vantrel::set_ai_provider_endpoints_for_testing({url, url});
    }
    if (const char* dir = std::getenv("VANTREL_TEST_KNOWLEDGE_PACKS_HOME"); dir && *dir) {
        auto places = vantrel::default_knowledge_pack_places();
        places.build_time_dir = dir;
        states->manage(std::make_shared<vantrel::KnowledgePackPlaces>(std::move(places)));
    }
#endif
    auto data_dir = vantrel::setup_backend(*states);
    if (!data_dir) {
        std::fprintf(stderr, "Failed to setup app: %s\n", data_dir.error().c_str());
        return 1;
    }
    vantrel::ipc::IpcBridge* bridge_ref = nullptr;
    vantrel::ipc::Router router(vantrel::command_table(), states, std::make_shared<BridgeEvents>(bridge_ref),
                                *data_dir);
    vantrel::ipc::IpcBridge bridge(
        [&router](std::string_view name, std::string args, vantrel::ipc::PageReply reply) {
            return vantrel::dispatch_to(router, name, std::move(args), std::move(reply));
        },
        vantrel::host_command_names());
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
