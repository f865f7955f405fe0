#include "lib.hpp"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <system_error>
#include <thread>
#include <utility>

#include <nlohmann/json.hpp>

#include "app_setup.hpp"
#include "command_table.hpp"
#include "commands/transactions.hpp"
#include "compliance/expiry_monitor.hpp"
#include "database/connection.hpp"
#include "deep_link_listener.hpp"
#include "env_file.hpp"
#include "ipc/router.hpp"
#include "ipc/state.hpp"
#include "permissions.hpp"
#include "services/credential_store.hpp"
#include "services/read_ahead_store.hpp"

namespace vantrel {
namespace {

// Events from commands go to the window's pages.
class WindowEvents final : public ipc::EventSink {
public:
    explicit WindowEvents(platform::AppHandle& app) : app_(app) {}
    std::expected<void, std::string> emit(std::string_view event, std::string_view payload_json) override {
        app_.emit(event, payload_json.empty() ? std::string_view("null") : payload_json);
        return {};
    }

private:
    platform::AppHandle& app_;
};

// The back end as the setup hook leaves it: alive for the rest of the process.
std::unique_ptr<ipc::Router> router;

platform::AppHandle* app_handle = nullptr;
bool test_hooks = false;
PrepareStates prepare_states;

// Runs with a test script (--test-script) get two extra commands:
// `test_emit_from_worker` sends events from a thread of its own, as long-running commands do, and
// `test_start_compliance_monitor` starts the expiry check once the page is listening, so that a
// page that loads slower than the check's wait does not miss its event.
std::shared_ptr<const ipc::StateRegistry> deferred_monitor_states;

bool dispatch_test_hook(std::string_view name, const std::string& args_json, ipc::PageReply& reply) {
    if (test_hooks && name == "test_start_compliance_monitor" && router && deferred_monitor_states) {
        spawn_compliance_expiry_monitor(std::exchange(deferred_monitor_states, nullptr), router->app());
        reply(true, "null");
        return true;
    }
    if (!test_hooks || name != "test_emit_from_worker" || !app_handle) return false;
    const auto args = nlohmann::json::parse(args_json, nullptr, false);
    const std::string event = args.value("event", "test-event");
    const int count = args.value("count", 1);
    std::thread([event, count] {
        for (int i = 0; i < count; ++i) app_handle->emit(event, std::to_string(i));
    }).detach();
    reply(true, "null");
    return true;
}

bool dispatch_command(std::string_view name, std::string args_json, ipc::PageReply reply) {
    if (dispatch_test_hook(name, args_json, reply)) return true;
    if (!router) return false;
    return dispatch_to(*router, name, std::move(args_json), std::move(reply));
}

}  // namespace

bool dispatch_to(ipc::Router& router, std::string_view name, std::string args_json, ipc::PageReply reply) {
    return router.dispatch_command(name, std::move(args_json),
                                   ipc::Responder([reply = std::move(reply)](ipc::Reply r) mutable {
                                       reply(r.ok, std::move(r.text));
                                   }));
}

std::expected<void, std::string> setup_app(platform::AppHandle& app) {
    app_handle = &app;
    auto states = std::make_shared<ipc::StateRegistry>();
    if (prepare_states) prepare_states(*states);
    // The page's first call asks for the stored sign-in; the keyring's answer is read while the
    // window and the page load, not after.
    if (!states->get<CredentialStore>())
        states->manage(read_ahead_credential_store(make_secret_service_credential_store(), kCredentialService,
                                                   kUserSupabaseTokens));
    auto data_dir = setup_backend(*states);
    if (!data_dir) return std::unexpected(data_dir.error());
    start_knowledge_pack_seeding(states);
    router = std::make_unique<ipc::Router>(command_table(), states, std::make_shared<WindowEvents>(app), *data_dir);
    // Every screen of figures reads every transaction. The list is read on a thread of its own and
    // a connection of its own while the window and the page load (nothing waits for it), so the
    // first of those screens finds it ready; a write meanwhile leaves it unkept.
    if (const auto* db = states->get<DatabaseConnection>()) start_reading_every_transaction_ahead(*db);
    // Opened deep links go to the page from now on; earlier ones are gone.
    app.listen_deep_links([&app](std::string_view payload) {
        on_deep_link_opened(payload, [&app](std::string_view event, std::string_view json) { app.emit(event, json); });
    });
    // Last step: the expiry check runs once, a few seconds in, whatever the page is doing.
    if (test_hooks) deferred_monitor_states = std::move(states);
    else spawn_compliance_expiry_monitor(std::move(states), router->app());
    return {};
}

void run(const platform::RunOptions& options, PrepareStates prepare) {
    std::error_code ec;
    const auto cwd = std::filesystem::current_path(ec);
    if (!ec) load_env_file(cwd);

    test_hooks = options.test_script.has_value();
    prepare_states = std::move(prepare);
    // The window, the page's policy and the embedded page are compiled in (app_config.hpp, the
    // asset blob), so there is no application context to build before the window.

    if (auto result = platform::run_application(setup_app, dispatch_command, permissions::host_access(), options); !result) {
        std::fprintf(stderr, "Fatal: Failed to start Vantrel: %s\n", result.error().c_str());
        std::fflush(stderr);
        std::exit(1);
    }
}

}  // namespace vantrel
