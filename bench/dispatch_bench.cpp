// Dispatch round trips: name lookup, argument decoding, a trivial body and the
// reply writer, through the same router the page uses.

#include <benchmark/benchmark.h>

#include <atomic>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "command_table.hpp"
#include "records/chat_records.hpp"
#include "ipc/router.hpp"
#include "records/business_records.hpp"

namespace {

using namespace vantrel;

Result<std::string> greet_body(std::string name) { return greet(std::move(name)); }
Result<std::size_t> count_messages(std::vector<ChatMessage> messages) { return messages.size(); }
Result<CreateVendorInput> echo_vendor(CreateVendorInput input) { return input; }

const std::vector<ipc::CommandEntry>& bench_table() {
    static const std::vector<ipc::CommandEntry> table = {
        ipc::sync_command("greet", greet_body, ipc::arg<std::string>("name")),
        ipc::command("greet_task", greet_body, ipc::arg<std::string>("name")),
        ipc::command("count_messages", count_messages, ipc::arg<std::vector<ChatMessage>>("messages")),
        ipc::sync_command("echo_vendor", echo_vendor, ipc::arg<CreateVendorInput>("input")),
    };
    return table;
}

ipc::Router& router() {
    static ipc::Router r(bench_table(), std::make_shared<ipc::StateRegistry>(), std::make_shared<ipc::NullEventSink>());
    return r;
}

// Synchronous: decode, run and encode on the calling thread.
void BM_DispatchSyncGreet(benchmark::State& state) {
    for (auto _ : state) {
        std::string reply;
        router().dispatch_command("greet", R"({"name":"Ann"})", ipc::Responder([&](ipc::Reply r) { reply = std::move(r.text); }));
        benchmark::DoNotOptimize(reply);
    }
}
BENCHMARK(BM_DispatchSyncGreet);

void BM_DispatchSyncRecord(benchmark::State& state) {
    const std::string args =
        R"({"input":{"vendor_name":"Acme Pty Ltd","vendor_type":"supplier","email":"ap@acme.example",)"
        R"("phone":"+61 2 9999 0000","address":"1 Long St, Sydney","payment_terms":"30 days"}})";
    for (auto _ : state) {
        std::string reply;
        router().dispatch_command("echo_vendor", args, ipc::Responder([&](ipc::Reply r) { reply = std::move(r.text); }));
        benchmark::DoNotOptimize(reply);
    }
}
BENCHMARK(BM_DispatchSyncRecord);

// Task: the full round trip through the worker pool and back, as the page's calls take it (the
// router's `call` runs a command on the calling thread and so has no hand-off to measure).
ipc::Reply dispatched(std::string_view name, const std::string& args) {
    std::promise<ipc::Reply> answered;
    auto reply = answered.get_future();
    router().dispatch_command(name, args, ipc::Responder([&](ipc::Reply r) { answered.set_value(std::move(r)); }));
    return reply.get();
}

void BM_DispatchTaskRoundTrip(benchmark::State& state) {
    for (auto _ : state) {
        auto reply = dispatched("greet_task", R"({"name":"Ann"})");
        benchmark::DoNotOptimize(reply);
    }
}
BENCHMARK(BM_DispatchTaskRoundTrip)->UseRealTime();

void BM_DispatchTaskChatHistory(benchmark::State& state) {
    std::string args = R"({"messages":[)";
    for (int i = 0; i < 30; ++i) {
        if (i) args += ',';
        args += R"({"role":"user","content":"How did revenue compare with last month's figures, and why?"})";
    }
    args += "]}";
    for (auto _ : state) {
        auto reply = dispatched("count_messages", args);
        benchmark::DoNotOptimize(reply);
    }
}
BENCHMARK(BM_DispatchTaskChatHistory)->UseRealTime();

}  // namespace
