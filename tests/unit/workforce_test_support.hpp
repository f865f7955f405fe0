#pragma once

// The workforce tests talk to the back end the way the page does: command name and JSON
// arguments through the router, against a fresh database file with the seeded rate tables.
// Raw SQL is only used to set up what no command writes (the business row, old pay runs,
// failure triggers) and to look at what was stored.

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <stdexcept>
#include <string>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "command_table.hpp"
#include "database/open.hpp"
#include "database_test_support.hpp"
#include "ipc/router.hpp"
#include "ipc/state.hpp"
#include "services/clock.hpp"

namespace vantrel::workforce_test {

using nlohmann::json;

// "YYYY-MM-DD" of today (UTC) moved by `days`.
inline std::string utc_date(int days) {
    const auto t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now() +
                                                        std::chrono::hours(24) * days);
    std::tm tm{};
    gmtime_r(&t, &tm);
    return fmt::format("{:04}-{:02}-{:02}", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

inline std::string utc_month() { return utc_date(0).substr(0, 7); }

class WorkforceTest : public ::testing::Test {
protected:
    WorkforceTest() {
        auto opened = open_database_connection(dir.path() / "vantrel.db");
        if (!opened) throw std::runtime_error(opened.error().chain());
        db = std::make_shared<DatabaseConnection>(*opened);
        auto states = std::make_shared<ipc::StateRegistry>();
        states->manage(db);
        states->manage<Clock>(clock);
        router = std::make_unique<ipc::Router>(command_table(), states, std::make_shared<ipc::NullEventSink>());
    }

    // The reply text, or the rejection text.
    std::expected<std::string, std::string> call(std::string_view name, const json& args = json::object()) {
        return router->call(name, args.dump());
    }

    // The parsed reply of a call that must succeed.
    json ok(std::string_view name, const json& args = json::object()) {
        auto r = call(name, args);
        if (!r) ADD_FAILURE() << name << " failed: " << r.error();
        return r ? json::parse(*r) : json();
    }

    std::string err(std::string_view name, const json& args = json::object()) {
        auto r = call(name, args);
        if (r) ADD_FAILURE() << name << " succeeded: " << *r;
        return r ? std::string() : r.error();
    }

    void sql(const std::string& statement) {
        auto guard = db->lock();
        ASSERT_TRUE(guard.has_value());
        auto r = guard->connection().execute_batch(statement);
        ASSERT_TRUE(r.has_value()) << statement << ": " << r.error().text();
    }

    std::int64_t count(const std::string& query) {
        auto guard = db->lock();
        if (!guard) throw std::runtime_error("lock");
        return dbtest::count(guard->connection(), query);
    }

    void set_business(const std::string& state_sql, const std::string& industry_sql) {
        sql("DELETE FROM business");
        sql(fmt::format("INSERT INTO business (id, name, industry, state, created_at, updated_at) "
                        "VALUES ('b1', 'Shop', {}, {}, 'now', 'now')",
                        industry_sql, state_sql));
    }

    // One pay run of the whole business, paid `days_ago` days ago, carrying `gross` as its total.
    void add_pay_run(double gross, int days_ago = 30, const std::string& status = "draft") {
        const std::string day = utc_date(-days_ago);
        sql(fmt::format("INSERT INTO payroll_runs (id, pay_period_start, pay_period_end, payment_date, status, "
                        "total_gross_wages) VALUES (lower(hex(randomblob(16))), '{}', '{}', '{}', '{}', {:.17g})",
                        day, day, day, status, gross));
    }

    json create_employee(json input) {
        if (!input.contains("first_name")) input["first_name"] = "Ann";
        if (!input.contains("last_name")) input["last_name"] = "Lee";
        return ok("create_employee", {{"input", input}});
    }

    dbtest::TempDir dir;
    std::shared_ptr<DatabaseConnection> db;
    // The application's clock: now, unless a test moves it.
    std::shared_ptr<FixedClock> clock = std::make_shared<FixedClock>(std::chrono::system_clock::now());
    std::unique_ptr<ipc::Router> router;
};

}  // namespace vantrel::workforce_test
