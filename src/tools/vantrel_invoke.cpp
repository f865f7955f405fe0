// vantrel-invoke: the back end without a window, for tests and diagnosis.
//
// Runs the application's start-up steps (data folder, database, managed
// states), then reads one request per line on standard input,
//   {"cmd":"NAME","args":{...}}
// runs it through the same dispatcher as the page, and writes one line per
// request, in order:
//   {"ok":true,"value":REPLY}     REPLY being the command's reply text as is
//   {"ok":false,"error":"TEXT"}
// Events emitted meanwhile are written as {"event":"NAME","payload":PAYLOAD}.
// At the end of input it stops the OAuth callback listeners still waiting for
// a browser (nobody is left to come back to them), waits for the rest of the
// work the commands started, then exits 0.

#include <cstdio>
#include <initializer_list>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "app_setup.hpp"
#include "knowledge_pack/store.hpp"
#ifdef VANTREL_TEST_CLOCK
#include <ctime>

#include "credential_test_support.hpp"
#include "services/clock.hpp"
#include "tools/accounting_test_endpoints.hpp"
#endif
#include "command_table.hpp"
#include "ipc/args.hpp"
#include "ipc/reply.hpp"
#include "ipc/router.hpp"
#include "ipc/state.hpp"
#include "quickbooks/auth_state.hpp"
#include "xero/auth_state.hpp"

namespace {

std::mutex out_mutex;

// The pieces are written one after another, so a long reply is never copied into a line first.
void write_line(std::initializer_list<std::string_view> pieces) {
    std::lock_guard lock(out_mutex);
    for (std::string_view piece : pieces) std::fwrite(piece.data(), 1, piece.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void write_line(std::string_view line) { write_line({line}); }

class StdoutEvents final : public vantrel::ipc::EventSink {
public:
    std::expected<void, std::string> emit(std::string_view event, std::string_view payload_json) override {
        std::string line = "{\"event\":";
        vantrel::append_json_string(line, event);
        line += ",\"payload\":";
        line += payload_json.empty() ? std::string_view("null") : payload_json;
        line += '}';
        write_line(line);
        return {};
    }
};

std::string error_line(std::string_view text) {
    std::string line = "{\"ok\":false,\"error\":";
    vantrel::append_json_string(line, text);
    line += '}';
    return line;
}

}  // namespace

#ifdef VANTREL_TEST_CLOCK
// Test builds only: VANTREL_TEST_NOW ("YYYY-MM-DDTHH:MM:SSZ") pins the clock the commands see.
bool pin_test_clock(vantrel::ipc::StateRegistry& states) {
    const char* text = std::getenv("VANTREL_TEST_NOW");
    if (!text) return true;
    std::tm tm{};
    const char* end = strptime(text, "%Y-%m-%dT%H:%M:%SZ", &tm);
    if (!end || *end) return false;
    const auto at = std::chrono::system_clock::from_time_t(timegm(&tm));
    states.manage<vantrel::Clock>(std::make_shared<vantrel::FixedClock>(at));
    return true;
}

// Test builds only: VANTREL_TEST_KEYCHAIN=memory keeps this process's secrets in memory, so that
// hosts running side by side never share (or race to make) an entry of the desktop's keyring.
void keep_secrets_in_memory(vantrel::ipc::StateRegistry& states) {
    if (const char* keychain = std::getenv("VANTREL_TEST_KEYCHAIN"); keychain && std::string_view(keychain) == "memory")
        states.manage<vantrel::CredentialStore>(std::make_shared<vantrel::credtest::MemoryCredentialStore>());
}
#endif

int main() {
    auto states = std::make_shared<vantrel::ipc::StateRegistry>();
#ifdef VANTREL_TEST_CLOCK
    if (!pin_test_clock(*states)) {
        std::fprintf(stderr, "VANTREL_TEST_NOW must read YYYY-MM-DDTHH:MM:SSZ\n");
        return 2;
    }
    vantrel::aim_accounting_at_test_fakes();
    keep_secrets_in_memory(*states);
#endif
    auto data_dir = vantrel::setup_backend(*states);
    if (!data_dir) {
        std::fprintf(stderr, "Failed to setup app: %s\n", data_dir.error().c_str());
        return 1;
    }
    vantrel::start_knowledge_pack_seeding(states);

    vantrel::ipc::Router router(vantrel::command_table(), states, std::make_shared<StdoutEvents>(), *data_dir);

    std::string line;
    while (std::getline(std::cin, line)) {
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        auto request = vantrel::ipc::parse_call_envelope(line, /*objects_only=*/false);
        if (!request) {
            write_line(error_line(request.error().too_deep ? vantrel::ipc::too_deep_call_text()
                                                           : R"(request must be {"cmd":"NAME","args":{...}})"));
            continue;
        }
        auto result = router.call(request->cmd, std::move(request->args_json));
        if (result) write_line({"{\"ok\":true,\"value\":", *result, "}"});
        else write_line(error_line(result.error()));
    }
    if (auto* xero = states->get<vantrel::XeroAuthState>()) xero->listener.stop();
    if (auto* qbo = states->get<vantrel::QboAuthState>()) qbo->listener.stop();
    router.pool().wait_idle();
    // Not torn down under a seeding that is still writing.
    vantrel::await_seeding(*states->get<vantrel::KnowledgePackPlaces>());
    return 0;
}
