// Streaming an answer to the page from a loopback fake model service: how soon the first piece
// becomes an event once the service has sent it, and how many piece events per second a long
// answer yields (the rate should not fall as the answer grows).
//
// Goals: first event within 5 ms of the byte; events per second flat from 256 KB to 1 MB.

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "ai/provider_endpoints.hpp"
#include "ai/chat_stream.hpp"
#include "commands/api_key.hpp"
#include "fake_server.hpp"
#include "ipc/events.hpp"
#include "model_fakes.hpp"
#include "net/http_client.hpp"

namespace {

using namespace vantrel;
using namespace vantrel::testsupport;
using Clock = std::chrono::steady_clock;

// Notes when the first piece arrived and counts the pieces.
class TimingSink final : public ipc::EventSink {
public:
    std::expected<void, std::string> emit(std::string_view event, std::string_view) override {
        if (event == kEventStreamPiece && pieces++ == 0) first_piece = Clock::now();
        return {};
    }
    std::size_t pieces = 0;
    Clock::time_point first_piece;
};

void BM_FirstPieceAfterFirstByte(benchmark::State& state) {
    std::atomic<Clock::rep> sent{0};
    auto release = std::make_shared<Gate>();
    // The service answers at once with one piece, then holds the rest back until the piece is in.
    FakeServer server([&](const Request&) {
        Reply reply = Reply::sse({openai_delta("First")});
        reply.wait(release).chunk(openai_done());
        sent = Clock::now().time_since_epoch().count();
        return reply;
    });
    set_ai_provider_endpoints_for_testing({server.base_url(), server.base_url()});
    for (auto _ : state) {
        release = std::make_shared<Gate>();
        auto sink = std::make_shared<TimingSink>();
        // Releases the rest of the answer as soon as the first piece is an event.
        struct Releasing final : ipc::EventSink {
            std::shared_ptr<TimingSink> inner;
            std::shared_ptr<Gate> gate;
            std::expected<void, std::string> emit(std::string_view e, std::string_view p) override {
                auto r = inner->emit(e, p);
                gate->open();
                return r;
            }
        };
        auto releasing = std::make_shared<Releasing>();
        releasing->inner = sink;
        releasing->gate = release;
        ipc::AppHandle releasing_app(releasing, {}, nullptr);
        stream_cloud_chat(releasing_app, {"k", "openai", "S", {}}, net::shared_http_client());
        const auto first_byte = Clock::time_point(Clock::duration(sent.load()));
        state.SetIterationTime(std::chrono::duration<double>(sink->first_piece - first_byte).count());
    }
    set_ai_provider_endpoints_for_testing({});
}
BENCHMARK(BM_FirstPieceAfterFirstByte)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);

void BM_LongAnswerEventsPerSecond(benchmark::State& state) {
    const std::size_t answer_bytes = static_cast<std::size_t>(state.range(0));
    const std::string piece(16, 'x');
    std::string body;
    for (std::size_t n = 0; n < answer_bytes; n += piece.size()) body += openai_delta(piece);
    body += openai_done();
    // 4 KB network chunks, cut wherever they fall (inside lines, too).
    Reply reply;
    reply.header("Content-Type", "text/event-stream");
    for (std::size_t at = 0; at < body.size(); at += 4096) reply.chunk(body.substr(at, 4096));
    FakeServer server([&](const Request&) { return reply; });
    set_ai_provider_endpoints_for_testing({server.base_url(), server.base_url()});
    std::size_t pieces = 0;
    for (auto _ : state) {
        auto sink = std::make_shared<TimingSink>();
        ipc::AppHandle app(sink, {}, nullptr);
        stream_cloud_chat(app, {"k", "openai", "S", {}}, net::shared_http_client());
        pieces += sink->pieces;
    }
    set_ai_provider_endpoints_for_testing({});
    state.counters["events_per_s"] = benchmark::Counter(static_cast<double>(pieces), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * answer_bytes));
}
BENCHMARK(BM_LongAnswerEventsPerSecond)->Arg(256 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

}  // namespace
