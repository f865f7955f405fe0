// One `create_transaction` commit next to the floor it is judged against: the same INSERT, through
// the sqlite3 C API alone, committed on a file of the same schema and settings in the same run.
// (Not the app's own file: two connections writing one file by turns make each re-read the pages
// the other changed, which neither does in use.)
//
// The paths take turns, one commit each, so that a shared machine's load (which stretches every
// sync) falls on all of them alike:
//   floor   SQLite alone on a file the app made beside its own (same schema, write-ahead log),
//           opened with the app's pragmas (synchronous=FULL, foreign keys on): one prepared
//           INSERT, seven values bound, one step: one commit, one sync of the log;
//   body    the command's body as the router calls it: id, timestamp, the lock, the INSERT, the
//           record answered;
//   router  the whole command through the router's `call`, as vantrel-invoke and the tests reach
//           it: name lookup, argument decoding, the body, the reply's JSON text;
//   task    the same command dispatched as the page's calls are: handed to a worker thread, answered
//           from there to the waiting caller (the window adds its own hop back to the main loop);
//   handoff no command: a parked thread woken, and waking the caller back, by a mutex and two
//           condition variables as the pool does. It is what the system itself charges for the task
//           path's two hand-offs, so task_us is about router_us plus handoff_us when the pool adds
//           nothing of its own.
// Each path reports its median and mean wall time per commit and the process CPU time it used;
// `<path>_vs_floor` is the ratio of the medians. The task path's time is also split at the moment
// the worker calls the responder: `task_answered_us` (posted -> answered on the worker: the hop there
// and the command) and `task_back_us` (answered -> the caller has the reply: the hop back), so that
// each hand-off shows beside the router's run of the same command.
//
// With other work on the machine, the figures that show our own cost are those of a run at a
// real-time priority, which keeps the threads' wake-ups from waiting behind other programs:
//   chrt -f 10 build/bench/commit_bench

#include <benchmark/benchmark.h>

#include <sqlite3.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <iterator>
#include <latch>
#include <memory>
#include <mutex>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.hpp"
#include "command_table.hpp"
#include "commands/transactions.hpp"
#include "ipc/router.hpp"
#include "ipc/state.hpp"
#include "records/timestamp.hpp"

namespace {

using namespace vantrel;
using Clock = std::chrono::steady_clock;

constexpr const char* kInsert =
    "INSERT INTO transactions (id, date, type, category, amount, description, created_at) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)";

// The page's arguments, and the same values for the floor.
constexpr const char* kArgs = R"({"date":"2024-07-01","transactionType":"expense","amount":-42.5,)"
                              R"("description":"Stationery","category":"Office supplies"})";

// SQLite on its own: the INSERT prepared once on a connection of its own to the app's file.
class Floor {
public:
    explicit Floor(const std::filesystem::path& file) {
        if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            throw std::runtime_error("floor: cannot open the file");
        // The app's settings; the log mode is the file's own and stays.
        exec("PRAGMA synchronous = FULL");
        exec("PRAGMA foreign_keys = ON");
        if (sqlite3_prepare_v2(db_, kInsert, -1, &insert_, nullptr) != SQLITE_OK) fail();
    }
    ~Floor() {
        sqlite3_finalize(insert_);
        sqlite3_close(db_);
    }
    Floor(const Floor&) = delete;
    Floor& operator=(const Floor&) = delete;

    // Keys spread like version-4 UUIDs, so both sides insert into the primary key's index at
    // random places; the generator costs next to nothing beside the commit.
    void commit() {
        const std::string id = next_id();
        sqlite3_bind_text(insert_, 1, id.data(), static_cast<int>(id.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert_, 2, "2024-07-01", -1, SQLITE_STATIC);
        sqlite3_bind_text(insert_, 3, "expense", -1, SQLITE_STATIC);
        sqlite3_bind_text(insert_, 4, "Office supplies", -1, SQLITE_STATIC);
        sqlite3_bind_double(insert_, 5, -42.5);
        sqlite3_bind_text(insert_, 6, "Stationery", -1, SQLITE_STATIC);
        sqlite3_bind_text(insert_, 7, "2024-07-01T09:30:00.123456+00:00", -1, SQLITE_STATIC);
        const int rc = sqlite3_step(insert_);
        sqlite3_reset(insert_);
        if (rc != SQLITE_DONE) fail();
    }

private:
    void exec(const char* sql) {
        if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) fail();
    }
    [[noreturn]] void fail() { throw std::runtime_error(std::string("floor: ") + sqlite3_errmsg(db_)); }

    std::string next_id() {
        static constexpr char hex[] = "0123456789abcdef";
        std::string out(36, '-');
        std::uint64_t bits[2] = {random_(), random_()};
        int nibble = 0;
        for (std::size_t i = 0; i < out.size(); ++i) {
            if (i == 8 || i == 13 || i == 18 || i == 23) continue;
            out[i] = hex[(bits[nibble / 16] >> (4 * (nibble % 16))) & 0xf];
            ++nibble;
        }
        out[14] = '4';
        return out;
    }

    sqlite3* db_ = nullptr;
    sqlite3_stmt* insert_ = nullptr;
    std::mt19937_64 random_{20240701};
};

// The app on its own file: its connection (schema, pragmas) behind its router.
struct App {
    explicit App(const std::filesystem::path& file)
        : db(std::make_shared<DatabaseConnection>(bench::open_or_throw(file))) {
        auto states = std::make_shared<ipc::StateRegistry>();
        states->manage(db);
        router = std::make_unique<ipc::Router>(command_table(), states, std::make_shared<ipc::NullEventSink>(),
                                               file.parent_path());
    }
    std::shared_ptr<DatabaseConnection> db;
    std::unique_ptr<ipc::Router> router;
};

double process_cpu_seconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double median_of(std::vector<double>& values) {
    if (values.empty()) return 0;
    auto mid = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), mid, values.end());
    return *mid;
}

double microseconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::micro>(to - from).count();
}

// A thread that does nothing but answer: the hand-offs alone.
class Relay {
public:
    Relay() : thread_([this] { serve(); }) {}
    ~Relay() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        asked_cv_.notify_one();
        thread_.join();
    }
    Relay(const Relay&) = delete;
    Relay& operator=(const Relay&) = delete;

    void round_trip() {
        {
            std::lock_guard lock(mutex_);
            asked_ = true;
        }
        asked_cv_.notify_one();
        std::unique_lock lock(mutex_);
        answered_cv_.wait(lock, [this] { return answered_; });
        answered_ = false;
    }

private:
    void serve() {
        std::unique_lock lock(mutex_);
        for (;;) {
            asked_cv_.wait(lock, [this] { return asked_ || stopping_; });
            if (stopping_) return;
            asked_ = false;
            answered_ = true;
            answered_cv_.notify_one();
        }
    }

    std::mutex mutex_;
    std::condition_variable asked_cv_, answered_cv_;
    bool asked_ = false, answered_ = false, stopping_ = false;
    std::thread thread_;
};

struct Samples {
    std::vector<double> wall_us;
    double cpu_s = 0;

    void time(const std::function<void()>& f) {
        const double cpu0 = process_cpu_seconds();
        const auto t0 = Clock::now();
        f();
        const auto t1 = Clock::now();
        cpu_s += process_cpu_seconds() - cpu0;
        wall_us.push_back(microseconds(t0, t1));
    }
    double median() { return median_of(wall_us); }
    double mean() const {
        double sum = 0;
        for (double v : wall_us) sum += v;
        return wall_us.empty() ? 0 : sum / static_cast<double>(wall_us.size());
    }
    double cpu_us() const { return wall_us.empty() ? 0 : cpu_s * 1e6 / static_cast<double>(wall_us.size()); }
};

void BM_CommitSideBySide(benchmark::State& state) {
    bench::TempFolder dir;
    App app(dir / "vantrel.db");
    { bench::open_or_throw(dir / "floor.db"); }  // the schema, made the app's way
    Floor floor(dir / "floor.db");
    Relay relay;

    auto check = [](const std::expected<std::string, std::string>& r) {
        if (!r) throw std::runtime_error(r.error());
    };
    struct Path {
        const char* name;
        std::function<void()> commit;
        Samples samples;
    };
    // The task path's two hand-offs, one pair of samples per commit.
    std::vector<double> answered_us;
    std::vector<double> back_us;
    answered_us.reserve(static_cast<std::size_t>(state.max_iterations));
    back_us.reserve(static_cast<std::size_t>(state.max_iterations));
    Path paths[] = {
        {"floor", [&] { floor.commit(); }, {}},
        {"body",
         [&] {
             auto r = create_transaction("2024-07-01", "expense", -42.5, "Stationery", "Office supplies", *app.db);
             if (!r) throw std::runtime_error(r.error().text);
         },
         {}},
        {"router", [&] { check(app.router->call("create_transaction", kArgs)); }, {}},
        {"task",
         [&] {
             std::promise<ipc::Reply> answered;
             auto reply = answered.get_future();
             Clock::time_point answered_at;
             const auto posted_at = Clock::now();
             app.router->dispatch_command("create_transaction", kArgs, ipc::Responder([&](ipc::Reply r) {
                                              answered_at = Clock::now();
                                              answered.set_value(std::move(r));
                                          }));
             const ipc::Reply r = reply.get();
             const auto received_at = Clock::now();
             if (!r.ok) throw std::runtime_error(r.text);
             answered_us.push_back(microseconds(posted_at, answered_at));
             back_us.push_back(microseconds(answered_at, received_at));
         },
         {}},
        {"handoff", [&] { relay.round_trip(); }, {}},
    };
    // The page calls a handful of commands at once when a screen opens, so in use the pool holds
    // several idle workers, not the one a lone caller would leave; start from that.
    {
        constexpr std::ptrdiff_t kBurst = 8;
        std::latch together(kBurst);
        for (std::ptrdiff_t k = 0; k < kBurst; ++k) app.router->pool().post([&] { together.arrive_and_wait(); });
        app.router->pool().wait_idle();
    }
    // A new order every turn, so that no path always follows the same neighbour (the task path's
    // worker is still putting its call away when the next commit starts).
    std::array<std::size_t, std::size(paths)> order{};
    for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
    std::mt19937 shuffle{7};
    for (auto _ : state) {
        std::shuffle(order.begin(), order.end(), shuffle);
        for (std::size_t k : order) paths[k].samples.time(paths[k].commit);
    }
    const double floor_median = paths[0].samples.median();
    for (Path& path : paths) {
        const std::string name = path.name;
        const double median = path.samples.median();
        state.counters[name + "_us"] = median;
        state.counters[name + "_mean_us"] = path.samples.mean();
        state.counters[name + "_cpu_us"] = path.samples.cpu_us();
        if (&path != &paths[0] && name != "handoff" && floor_median > 0)
            state.counters[name + "_vs_floor"] = median / floor_median;
    }
    state.counters["task_answered_us"] = median_of(answered_us);
    state.counters["task_back_us"] = median_of(back_us);
}
BENCHMARK(BM_CommitSideBySide)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(2000);

}  // namespace
