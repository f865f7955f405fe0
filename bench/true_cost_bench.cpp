/*
 * Fills a temporary database with one business, its staff and twelve payroll runs, then times
 * working out the cost of every employee. All rows are written under one lock and in one
 * transaction, and a failed statement throws, so timing starts only after a complete fill. Pay
 * dates count back from the current day, which keeps the runs recent whenever the benchmark is
 * run. The data is written once, and each round repeats the calculation on it.
 */
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <stdexcept>
#include <string>

#include <fmt/format.h>

#include "commands/true_cost.hpp"
#include "workforce/true_cost.hpp"
#include "bench_support.hpp"
#include "database/connection.hpp"
#include "services/clock.hpp"

namespace {

using vantrel::Connection;
using vantrel::DatabaseConnection;
using vantrel::bench::TempFolder;

// Checks only for an error and drops the row count, so a statement that touches no rows passes.
void must(const vantrel::DbResult<std::int64_t>& r) {
    if (!r) throw std::runtime_error(r.error().text());
}

std::string days_ago(int days) {
    const auto now = std::chrono::system_clock::now();
    // Steps back in whole 24-hour blocks and formats in UTC, so the local time zone and daylight
    // saving cannot shift the date.
    const auto t = std::chrono::system_clock::to_time_t(now - std::chrono::hours(24) * days);
    std::tm tm{};
    gmtime_r(&t, &tm);
    return fmt::format("{:04}-{:02}-{:02}", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

// A business in NSW with `employees` active staff of every kind and pay frequency, paid monthly for
// the last twelve months (one line item per employee and run, run totals from the items).
void fill(const DatabaseConnection& db, int employees) {
    auto guard = db.lock();
    if (!guard) throw std::runtime_error("lock failed");
    Connection& conn = guard->connection();
    auto tx = conn.transaction();
    if (!tx) throw std::runtime_error(tx.error().text());
    must(conn.execute("INSERT INTO business (id, name, industry, state, created_at, updated_at) "
                      "VALUES ('b', 'Bench Pty Ltd', 'hospitality', 'NSW', 'now', 'now')"));
    // The types mix spellings on purpose of variety, "FT" beside "full_time" for one. All three
    // arrays need five entries, because the indexes below are taken modulo 5.
    static constexpr const char* kTypes[] = {"full_time", "part_time", "casual", "FT", "Casual"};
    static constexpr const char* kFrequencies[] = {"weekly", "fortnightly", "monthly", "hourly", "salary"};
    static constexpr double kRates[] = {1400, 2800, 6000, 34, 72000};
    for (int i = 0; i < employees; ++i) {
        // The type changes with every employee and the frequency with every fifth, so 25 employees
        // in a row cover all 25 pairs. Employee 7 is casual (7 % 5 = 2) and fortnightly (7 / 5 =
        // 1).
        const int k = i % 5;
        must(conn.execute("INSERT INTO employees (id, first_name, last_name, employment_type, pay_rate, pay_frequency, "
                          "status, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, 'active', 'now', 'now')",
                          fmt::format("emp-{:04}", i), fmt::format("First{}", i), fmt::format("Last{}", i), kTypes[k],
                          kRates[k] + i % 7, kFrequencies[(i / 5) % 5]));
    }
    for (int month = 0; month < 12; ++month) {
        const std::string run = fmt::format("run-{:02}", month);
        // Gives 15, 45 and so on up to 345 days ago, so all twelve runs fall within the past year.
        const std::string paid = days_ago(15 + 30 * month);
        must(conn.execute("INSERT INTO payroll_runs (id, pay_period_start, pay_period_end, payment_date, status) "
                          "VALUES (?1, ?2, ?2, ?2, 'completed')",
                          run, paid));
        // One statement adds an item for each employee already stored, so the staff must be
        // inserted first. Joining run and employee ids keeps the key unique, as in
        // run-03-emp-0007.
        must(conn.execute("INSERT INTO payroll_line_items (id, payroll_run_id, employee_id, gross_wages, tax_withheld, "
                          "super_contribution, net_pay) SELECT ?1 || '-' || id, ?1, id, 5000, 1000, 575, 4000 "
                          "FROM employees",
                          run));
        // Runs after the items exist, since the totals are summed from them: 1000 employees give
        // 5,000,000 gross and 4,000,000 net.
        must(conn.execute(
            "UPDATE payroll_runs SET total_gross_wages = (SELECT SUM(gross_wages) FROM payroll_line_items WHERE "
            "payroll_run_id = ?1), total_net_pay = (SELECT SUM(net_pay) FROM payroll_line_items WHERE "
            "payroll_run_id = ?1) WHERE id = ?1",
            run));
    }
    if (auto r = tx->commit(); !r) throw std::runtime_error(r.error().text());
}

// The true-cost screen's request: every active employee computed and stored for this month.
void BM_CalculateAllTrueCosts(benchmark::State& state) {
    TempFolder dir;
    DatabaseConnection db = vantrel::bench::open_or_throw(dir / "vantrel.db");
    fill(db, static_cast<int>(state.range(0)));
    const vantrel::SystemClock clock;
    for (auto _ : state) {
        auto summary = vantrel::calculate_all_true_costs(db, clock);
        // Every employee was stored as active, so the summary must hold exactly as many as were
        // filled in; a shorter one stops the benchmark.
        if (!summary || summary->employees.size() != static_cast<std::size_t>(state.range(0))) {
            state.SkipWithError("calculation failed");
            return;
        }
        benchmark::DoNotOptimize(summary);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CalculateAllTrueCosts)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
