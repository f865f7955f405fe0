// Reading and writing business records through the command router, each next to SQLite doing the
// same work on its own: the list reply against the JSON that the sqlite3 shell's -json mode
// writes for the same columns, one create command against one bare INSERT commit.

#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include <fmt/format.h>

#include "command_table.hpp"
#include "commands/transactions.hpp"
#include "database/open.hpp"
#include "records/business_records.hpp"
#include "records/row_mapping.hpp"
#include "ipc/record.hpp"
#include "ipc/router.hpp"
#include "ipc/state.hpp"
#include "../tests/unit/database_test_support.hpp"

namespace {

using namespace vantrel;

constexpr int kRows = 10000;
constexpr const char* kColumns =
    "id, date, type, category, amount, description, customer_id, job_id, source_id, metadata_json, "
    "payment_status, import_id, created_at";

class NoEvents final : public ipc::EventSink {
public:
    std::expected<void, std::string> emit(std::string_view, std::string_view) override { return {}; }
};

// A database with the app's schema and settings behind the app's router.
struct App {
    explicit App(const std::filesystem::path& file) {
        auto opened = open_database_connection(file);
        if (!opened) throw std::runtime_error(opened.error().chain());
        db = std::make_shared<DatabaseConnection>(*opened);
        auto states = std::make_shared<ipc::StateRegistry>();
        states->manage(db);
        router = std::make_unique<ipc::Router>(command_table(), states, std::make_shared<NoEvents>(),
                                               file.parent_path());
    }

    std::string call(std::string_view name, std::string args) {
        auto r = router->call(name, std::move(args));
        if (!r) throw std::runtime_error(r.error());
        return std::move(*r);
    }

    std::shared_ptr<DatabaseConnection> db;
    std::unique_ptr<ipc::Router> router;
};

// Rows shaped like an import's: some text fields empty, amounts with cents.
void fill_transactions(DatabaseConnection& db, int rows) {
    auto r = db.with_lock([&](Connection& conn) -> std::expected<void, std::string> {
        auto tx = conn.transaction();
        auto st = conn.prepare(
            "INSERT INTO transactions (id, date, type, category, amount, description, created_at) "
            "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
        if (!tx || !st) return std::unexpected("prepare failed");
        for (int i = 0; i < rows; ++i) {
            const std::string date = fmt::format("2024-{:02}-{:02}", 1 + i % 12, 1 + i % 28);
            std::optional<std::string> category;
            if (i % 3 != 0) category = i % 2 ? "Sales" : "Office supplies";
            std::optional<std::string> description;
            if (i % 4 != 0) description = fmt::format("Invoice INV-{:05} \"monthly\" service", i);
            auto e = st->execute(fmt::format("00000000-0000-4000-8000-{:012}", i), date, i % 5 ? "income" : "expense",
                                 category, 12.5 + i * 3.17, description, "2024-07-01T09:30:00.123456+00:00");
            if (!e) return std::unexpected(e.error().text());
        }
        if (auto c = tx->commit(); !c) return std::unexpected(c.error().text());
        return {};
    });
    if (!r) throw std::runtime_error(r.error());
}

// The sqlite3 shell's -json row form: {"column":value,...}, text escaped, reals as "%!.15g".
void append_shell_json(std::string& out, sqlite3_stmt* st) {
    const int n = sqlite3_column_count(st);
    out.push_back('{');
    for (int i = 0; i < n; ++i) {
        if (i) out.push_back(',');
        out.push_back('"');
        out.append(sqlite3_column_name(st, i));
        out.append("\":");
        switch (sqlite3_column_type(st, i)) {
            case SQLITE_NULL: out.append("null"); break;
            case SQLITE_INTEGER: out.append(std::to_string(sqlite3_column_int64(st, i))); break;
            case SQLITE_FLOAT: {
                char buf[50];
                sqlite3_snprintf(sizeof buf, buf, "%!.15g", sqlite3_column_double(st, i));
                out.append(buf);
                break;
            }
            default: {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
                const int len = sqlite3_column_bytes(st, i);
                out.push_back('"');
                for (int k = 0; k < len; ++k) {
                    const char c = text[k];
                    if (c == '"' || c == '\\') {
                        out.push_back('\\');
                        out.push_back(c);
                    } else if (static_cast<unsigned char>(c) < 0x20) {
                        out.append(fmt::format("\\u{:04x}", c));
                    } else {
                        out.push_back(c);
                    }
                }
                out.push_back('"');
            }
        }
    }
    out.push_back('}');
}

void BM_GetTransactions(benchmark::State& state) {
    dbtest::TempDir dir;
    App app(dir / "vantrel.db");
    fill_transactions(*app.db, kRows);
    const std::string args = fmt::format(R"({{"limit":{}}})", kRows);
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string reply = app.call("get_transactions", args);
        bytes = reply.size();
        benchmark::DoNotOptimize(reply);
    }
    state.counters["reply_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_GetTransactions)->Unit(benchmark::kMillisecond);

// What every screen of figures asks for when it opens: every transaction (the largest 32-bit limit),
// at a business's year of rows and at five times that. The figures are worked in the page from
// this one list; the latest 100, the old default, is the floor it is read against.
// Each read follows a write (a setting changed, outside the timing), so the list is read afresh
// from the database; BM_GetEveryTransactionKept reads it again with nothing written between.
void BM_GetEveryTransaction(benchmark::State& state) {
    dbtest::TempDir dir;
    App app(dir / "vantrel.db");
    fill_transactions(*app.db, static_cast<int>(state.range(0)));
    const std::string args = fmt::format(R"({{"limit":{}}})", state.range(1));
    std::size_t bytes = 0;
    std::int64_t writes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto wrote = app.db->with_lock([&](Connection& c) -> std::expected<void, std::string> {
            if (auto r = c.execute("INSERT OR REPLACE INTO settings (key, value, updated_at) VALUES ('bench', ?1, 'now')",
                                   std::to_string(++writes));
                !r)
                return std::unexpected(r.error().text());
            return {};
        });
        if (!wrote) {
            state.SkipWithError(wrote.error().c_str());
            return;
        }
        state.ResumeTiming();
        std::string reply = app.call("get_transactions", args);
        bytes = reply.size();
        benchmark::DoNotOptimize(reply);
    }
    state.counters["reply_bytes"] = static_cast<double>(bytes);
    state.counters["rows_per_s"] = benchmark::Counter(static_cast<double>(std::min<std::int64_t>(state.range(0), state.range(1))),
                                                      benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_GetEveryTransaction)
    ->ArgNames({"stored", "limit"})
    ->Args({10000, 100})
    ->Args({10000, 2147483647})
    ->Args({50000, 2147483647})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_GetEveryTransactionKept(benchmark::State& state) {
    dbtest::TempDir dir;
    App app(dir / "vantrel.db");
    fill_transactions(*app.db, static_cast<int>(state.range(0)));
    const std::string args = R"({"limit":2147483647})";
    for (auto _ : state) {
        std::string reply = app.call("get_transactions", args);
        benchmark::DoNotOptimize(reply);
    }
}
BENCHMARK(BM_GetEveryTransactionKept)->ArgNames({"stored"})->Arg(10000)->UseRealTime()->Unit(benchmark::kMillisecond);

// The same reply built the way lists were built before: rows into records, then records into text.
void BM_GetTransactionsThroughRecords(benchmark::State& state) {
    dbtest::TempDir dir;
    App app(dir / "vantrel.db");
    fill_transactions(*app.db, kRows);
    const std::string sql = select_columns<Transaction>();
    for (auto _ : state) {
        auto guard = app.db->lock();
        auto rows = (*guard)->query_map("SELECT " + sql + " FROM transactions ORDER BY date DESC LIMIT ?1",
                                        record_from_row<Transaction>, std::int64_t{kRows});
        if (!rows) {
            state.SkipWithError(rows.error().text().c_str());
            return;
        }
        std::string reply = ipc::write_reply(*rows);
        benchmark::DoNotOptimize(reply);
    }
}
BENCHMARK(BM_GetTransactionsThroughRecords)->Unit(benchmark::kMillisecond);

// The same rows and columns from the same file, as the sqlite3 shell writes them in -json mode.
void BM_GetTransactionsShellJsonBaseline(benchmark::State& state) {
    dbtest::TempDir dir;
    const auto file = dir / "vantrel.db";
    { App app(file); fill_transactions(*app.db, kRows); }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) throw std::runtime_error("open");
    const std::string sql = fmt::format("SELECT {} FROM transactions ORDER BY date DESC LIMIT {}", kColumns, kRows);
    std::size_t bytes = 0;
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
        std::string out = "[";
        bool first = true;
        while (sqlite3_step(st) == SQLITE_ROW) {
            if (!first) out.append(",\n");
            first = false;
            append_shell_json(out, st);
        }
        out.append("]\n");
        sqlite3_finalize(st);
        bytes = out.size();
        benchmark::DoNotOptimize(out);
    }
    state.counters["reply_bytes"] = static_cast<double>(bytes);
    sqlite3_close(db);
}
BENCHMARK(BM_GetTransactionsShellJsonBaseline)->Unit(benchmark::kMillisecond);

// One command, one commit: the write-ahead log synced once.
void BM_CreateTransaction(benchmark::State& state) {
    dbtest::TempDir dir;
    App app(dir / "vantrel.db");
    const std::string args = R"({"date":"2024-07-01","transactionType":"expense","amount":-42.5,)"
                             R"("description":"Stationery","category":"Office supplies"})";
    for (auto _ : state) benchmark::DoNotOptimize(app.call("create_transaction", args));
}
BENCHMARK(BM_CreateTransaction)->Unit(benchmark::kMicrosecond);

// The body alone, on the calling thread: what the command costs without the hop to a worker.
void BM_CreateTransactionBody(benchmark::State& state) {
    dbtest::TempDir dir;
    App app(dir / "vantrel.db");
    for (auto _ : state) {
        auto r = create_transaction("2024-07-01", "expense", -42.5, "Stationery", "Office supplies", *app.db);
        if (!r) state.SkipWithError(r.error().text.c_str());
    }
}
BENCHMARK(BM_CreateTransactionBody)->Unit(benchmark::kMicrosecond);

// The same commit from SQLite alone, with the same journal settings on the same schema.
void BM_InsertTransactionBareSqlite(benchmark::State& state) {
    dbtest::TempDir dir;
    const auto file = dir / "vantrel.db";
    { App app(file); }
    sqlite3* db = nullptr;
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) throw std::runtime_error("open");
    sqlite3_exec(db, "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO transactions (id, date, type, category, amount, description, created_at) "
                       "VALUES (?1, '2024-07-01', 'expense', 'Office supplies', -42.5, 'Stationery', "
                       "'2024-07-01T09:30:00+00:00')",
                       -1, &st, nullptr);
    std::int64_t next = 0;
    for (auto _ : state) {
        const std::string id = std::to_string(next++);
        sqlite3_bind_text(st, 1, id.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(st) != SQLITE_DONE) state.SkipWithError(sqlite3_errmsg(db));
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
}
BENCHMARK(BM_InsertTransactionBareSqlite)->Unit(benchmark::kMicrosecond);

}  // namespace
