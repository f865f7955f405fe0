#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "commands/true_cost.hpp"
#include "workforce/true_cost.hpp"
#include "ipc/record.hpp"
#include "workforce_test_support.hpp"

namespace vantrel::workforce_test {
namespace {

constexpr double kTol = 1e-9;

// What one employee's breakdown must hold, worked out by hand from the rules and the seeded rates.
struct Expected {
    double base, super_ph, wc_rate, wc_ph, tax_rate, tax_ph, casual_rate, casual_ph, leave_ph, training_ph, total,
        markup, annual;
};

struct EngineCase {
    const char* name;
    // employee
    double pay_rate;
    std::optional<std::string> pay_frequency;
    std::optional<std::string> employment_type;
    std::optional<double> casual_loading_rate;
    // business
    const char* state_sql;
    const char* industry_sql;
    double wages_last_12_months;
    // outcome
    bool tax_applies;
    const char* type;
    Expected want;
};

// The cases below are worked by hand at the superannuation guarantee of 11.5 %, the rate before
// 1 July 2025. At another rate only superannuation moves, and the total, markup and annual cost
// with it by the same amount.
Expected at_super_rate(const EngineCase& c, double rate) {
    Expected w = c.want;
    const bool casual = std::string(c.type) == "casual";
    const double moved = (casual ? 1.25 : 1.0) * w.base * rate / 100 - w.super_ph;
    w.super_ph += moved;
    w.total += moved;
    w.markup = (w.total - w.base) / w.base * 100;
    w.annual = (std::string(c.type) == "part_time" ? 1040 : 1976) * w.total;
    return w;
}

void expect_breakdown(const json& b, const EngineCase& c, double super_rate = 11.5) {
    SCOPED_TRACE(c.name);
    const Expected w = at_super_rate(c, super_rate);
    EXPECT_EQ(b["employment_type"], c.type);
    EXPECT_EQ(b["payroll_tax_applies"], c.tax_applies);
    EXPECT_NEAR(b["base_hourly_rate"].get<double>(), w.base, kTol);
    EXPECT_NEAR(b["superannuation_rate"].get<double>(), super_rate, kTol);
    EXPECT_NEAR(b["superannuation_per_hour"].get<double>(), w.super_ph, kTol);
    EXPECT_NEAR(b["workers_comp_rate"].get<double>(), w.wc_rate, kTol);
    EXPECT_NEAR(b["workers_comp_per_hour"].get<double>(), w.wc_ph, kTol);
    EXPECT_NEAR(b["payroll_tax_rate"].get<double>(), w.tax_rate, kTol);
    EXPECT_NEAR(b["payroll_tax_per_hour"].get<double>(), w.tax_ph, kTol);
    EXPECT_NEAR(b["casual_loading_rate"].get<double>(), w.casual_rate, kTol);
    EXPECT_NEAR(b["casual_loading_per_hour"].get<double>(), w.casual_ph, kTol);
    const bool casual = std::string(c.type) == "casual";
    EXPECT_NEAR(b["annual_leave_pct"].get<double>(), casual ? 0.0 : 7.69, kTol);
    EXPECT_NEAR(b["sick_leave_pct"].get<double>(), casual ? 0.0 : 3.85, kTol);
    EXPECT_NEAR(b["public_holiday_pct"].get<double>(), casual ? 0.0 : 3.85, kTol);
    EXPECT_NEAR(b["total_leave_per_hour"].get<double>(), w.leave_ph, kTol);
    EXPECT_NEAR(b["payroll_processing_per_hour"].get<double>(), 0.46, kTol);
    EXPECT_NEAR(b["training_onboarding_per_hour"].get<double>(), w.training_ph, kTol);
    EXPECT_NEAR(b["uniform_equipment_per_hour"].get<double>(), 0.24, kTol);
    EXPECT_NEAR(b["total_true_cost_per_hour"].get<double>(), w.total, kTol);
    EXPECT_NEAR(b["markup_percentage"].get<double>(), w.markup, kTol);
    EXPECT_NEAR(b["annual_cost"].get<double>(), w.annual, kTol);
}

const EngineCase kEngineCases[] = {
    // NSW, "other" (2.0 %, 2000 over 24 months), wages below the threshold.
    {"full-time weekly", 1140, "weekly", "full_time", std::nullopt, "'NSW'", "'other'", 1000000, false, "full_time",
     {30.0, 3.45, 2.0, 0.6, 4.85, 0.0, 0.0, 0.0, 4.617, 0.4807784765091636, 39.84777847650917, 32.82592825503057,
      78739.21026958212}},
    // No frequency: hourly. Super on 1.25 x base, default loading 25 %, NSW over its threshold.
    {"casual hospitality", 32, std::nullopt, "casual", std::nullopt, "'NSW'", "'hospitality'", 1300000, true,
     "casual",
     {32, 4.6000000000000005, 2.5, 0.8, 4.85, 1.5519999999999998, 25.0, 8.0, 0.0, 0.6410379686788849,
      48.29303796867889, 50.91574365212153, 95427.04302610949}},
    // The employee's own 20 % loading; super still on 1.25 x base.
    {"casual own loading", 30, "hourly", "CAS", 0.2, "'VIC'", "'retail'", 0, false, "casual",
     {30, 4.3125, 1.5, 0.44999999999999996, 4.85, 0.0, 20.0, 6.0, 0.0, 0.4807784765091636, 41.94327847650917,
      39.81092825503057, 82879.91826958212}},
    // Salary over 2080 hours, annual cost over 1040 hours.
    {"part-time salaried", 52000, "salary", "Part-Time", std::nullopt, "'QLD'", "'construction'", 1300001, true,
     "part_time",
     {25.0, 2.875, 7.0, 1.7500000000000002, 4.75, 1.1875, 0.0, 0.0, 3.8475, 0.4807784765091636, 35.840778476509165,
      43.36311390603666, 37274.40961556953}},
    // Neither has a row: 2.5 %, 2000 over 24 months, 4.85 % above 1200000.
    {"unknown state and industry", 45, std::nullopt, "ft", std::nullopt, "'Tasmania'", "'Restaurant'", 1200001, true,
     "full_time",
     {45, 5.175, 2.5, 1.125, 4.85, 2.1824999999999997, 0.0, 0.0, 6.9255, 0.4807784765091636, 61.58877847650916,
      36.86395217002036, 121699.42626958211}},
    // A business row without state and industry counts as NSW and "other".
    {"business without state or industry", 1140, "weekly", std::nullopt, std::nullopt, "NULL", "NULL", 1000000,
     false, "full_time",
     {30.0, 3.45, 2.0, 0.6, 4.85, 0.0, 0.0, 0.0, 4.617, 0.4807784765091636, 39.84777847650917, 32.82592825503057,
      78739.21026958212}},
};

// The last day of the 11.5 % guarantee, at which the cases are worked.
constexpr std::chrono::year_month_day kLastDayAt11_5 = std::chrono::year{2025} / std::chrono::June / 30;

// The rate of breakdowns computed today, as the commands compute them.
double todays_super_rate() { return superannuation_guarantee_rate(utc_today(SystemClock{})); }

class TrueCostEngineTest : public WorkforceTest {
protected:
    // One employee's breakdown and the whole team's summary as of `on`, as JSON replies.
    json breakdown_on(const std::string& id, std::chrono::year_month_day on) {
        auto guard = db->lock();
        if (!guard) throw std::runtime_error("lock");
        auto b = compute_true_cost(guard->connection(), id, on);
        if (!b) ADD_FAILURE() << b.error().text;
        return b ? json::parse(ipc::write_reply(*b)) : json();
    }
    json summary_on(std::chrono::year_month_day on) {
        auto s = calculate_all_true_costs_on(*db, on);
        if (!s) ADD_FAILURE() << s.error().text;
        return s ? json::parse(ipc::write_reply(*s)) : json();
    }

    // Pay that the employee commands refuse (a rate of 0 or below, figures past any pay) stands
    // for a row a sync or an older version wrote: it is set in the table after the employee is
    // created without it.
    std::string add_employee(double pay_rate, const std::optional<std::string>& frequency,
                             const std::optional<std::string>& type, std::optional<double> loading) {
        json input = {{"first_name", "Ann"}, {"last_name", "Lee"}, {"pay_rate", pay_rate}};
        if (frequency) input["pay_frequency"] = *frequency;
        if (type) input["employment_type"] = *type;
        if (loading) input["casual_loading_rate"] = *loading;
        if (auto created = call("create_employee", {{"input", input}})) return json::parse(*created)["id"];
        input.erase("pay_rate");
        input.erase("casual_loading_rate");
        const std::string id = create_employee(input)["id"];
        sql(fmt::format("UPDATE employees SET pay_rate = {:.17g}{} WHERE id = '{}'", pay_rate,
                        loading ? fmt::format(", casual_loading_rate = {:.17g}", *loading) : "", id));
        return id;
    }
};

TEST_F(TrueCostEngineTest, BreakdownFollowsTheRatesOfStateAndIndustry) {
    for (const auto& c : kEngineCases) {
        sql("DELETE FROM payroll_runs; DELETE FROM employee_cost_breakdown; DELETE FROM employees");
        set_business(c.state_sql, c.industry_sql);
        if (c.wages_last_12_months > 0) add_pay_run(c.wages_last_12_months);
        const std::string id = add_employee(c.pay_rate, c.pay_frequency, c.employment_type, c.casual_loading_rate);

        const json one = breakdown_on(id, kLastDayAt11_5);
        EXPECT_EQ(one["employee_id"], id);
        EXPECT_EQ(one["employee_name"], "Ann Lee");
        expect_breakdown(one, c);

        const json all = summary_on(kLastDayAt11_5);
        ASSERT_EQ(all["employees"].size(), 1u) << c.name;
        expect_breakdown(all["employees"][0], c);
        EXPECT_NEAR(all["total_annual_cost"].get<double>(), c.want.annual, kTol);
        EXPECT_NEAR(all["average_markup_pct"].get<double>(), c.want.markup, kTol);
    }
    // The summary names what it used; a business without state or industry is NSW / "other".
    const json all = ok("calculate_all_true_costs");
    EXPECT_EQ(all["business_state"], "NSW");
    EXPECT_EQ(all["business_industry"], "other");
}

TEST_F(TrueCostEngineTest, NoBusinessRowCountsAsNswOther) {
    add_employee(1140, "weekly", "full_time", std::nullopt);
    const json all = ok("calculate_all_true_costs");
    EXPECT_EQ(all["business_state"], "NSW");
    EXPECT_EQ(all["business_industry"], "other");
    expect_breakdown(all["employees"][0], kEngineCases[0], todays_super_rate());
}

// The guarantee rose to 12 % on 1 July 2025: a breakdown takes the rate of its calculation date,
// is stored under that date's month, and rows stored earlier keep the rate they were computed with.
TEST_F(TrueCostEngineTest, SuperannuationIsTheRateInForceOnTheCalculationDate) {
    using namespace std::chrono;
    struct Case {
        year_month_day on;
        double rate;
        const char* month;
    };
    const Case cases[] = {
        {year{2024} / July / 1, 11.5, "2024-07"},
        {year{2025} / June / 30, 11.5, "2025-06"},
        {year{2025} / July / 1, 12.0, "2025-07"},
        {year{2026} / December / 31, 12.0, "2026-12"},
    };
    // Full-time at 30 an hour (super on the base) and casual at 32 (super on 1.25 x the base).
    const EngineCase& full_time = kEngineCases[0];
    const EngineCase& casual = kEngineCases[1];
    set_business(full_time.state_sql, full_time.industry_sql);
    const std::string ft = add_employee(full_time.pay_rate, full_time.pay_frequency, full_time.employment_type,
                                        full_time.casual_loading_rate);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.month);
        EXPECT_EQ(superannuation_guarantee_rate(c.on), c.rate);
        expect_breakdown(breakdown_on(ft, c.on), full_time, c.rate);
        const json all = summary_on(c.on);
        ASSERT_EQ(all["employees"].size(), 1u);
        expect_breakdown(all["employees"][0], full_time, c.rate);
    }
    EXPECT_NEAR(breakdown_on(ft, year{2025} / June / 30)["superannuation_per_hour"].get<double>(), 3.45, kTol);
    EXPECT_NEAR(breakdown_on(ft, year{2025} / July / 1)["superannuation_per_hour"].get<double>(), 3.6, kTol);

    // One row per month, each with the rate of its own date.
    EXPECT_EQ(count("SELECT COUNT(*) FROM employee_cost_breakdown"), 4);
    for (const auto& c : cases) {
        EXPECT_EQ(count(fmt::format("SELECT COUNT(*) FROM employee_cost_breakdown WHERE calculation_date = '{}' "
                                    "AND superannuation_rate = {} AND abs(superannuation_per_hour - {}) < 1e-9",
                                    c.month, c.rate, 30 * c.rate / 100)),
                  1)
            << c.month;
    }

    // A casual's super stays on 1.25 x the base on both sides: 4.60 and 4.80 an hour.
    sql("DELETE FROM payroll_runs; DELETE FROM employee_cost_breakdown; DELETE FROM employees");
    set_business(casual.state_sql, casual.industry_sql);
    add_pay_run(casual.wages_last_12_months);
    const std::string cas = add_employee(casual.pay_rate, casual.pay_frequency, casual.employment_type,
                                         casual.casual_loading_rate);
    expect_breakdown(breakdown_on(cas, year{2025} / June / 30), casual, 11.5);
    expect_breakdown(breakdown_on(cas, year{2025} / July / 1), casual, 12.0);
}

// The commands compute as of today, and store under today's UTC month.
TEST_F(TrueCostEngineTest, TheCommandsComputeAsOfToday) {
    ASSERT_GE(utc_today(SystemClock{}), std::chrono::sys_days{std::chrono::year{2025} / std::chrono::July / 1})
        << "this machine's clock is behind";
    EXPECT_EQ(todays_super_rate(), 12.0);
    const EngineCase& c = kEngineCases[0];
    set_business(c.state_sql, c.industry_sql);
    const std::string id = add_employee(c.pay_rate, c.pay_frequency, c.employment_type, c.casual_loading_rate);
    expect_breakdown(ok("calculate_employee_true_cost", {{"employeeId", id}}), c, 12.0);
    expect_breakdown(ok("calculate_all_true_costs")["employees"][0], c, 12.0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM employee_cost_breakdown WHERE calculation_date = '" + utc_month() +
                    "' AND superannuation_rate = 12.0"),
              1);
}

// The commands take their calculation date from the application's clock: the guarantee on each
// side of 1 July 2025 (by the UTC day), the month a breakdown is stored under, and the twelve
// months of wages that decide payroll tax all follow it.
TEST_F(TrueCostEngineTest, TheCommandsComputeAsOfTheApplicationsClock) {
    using namespace std::chrono;
    const EngineCase& c = kEngineCases[0];
    set_business(c.state_sql, c.industry_sql);
    const std::string id = add_employee(c.pay_rate, c.pay_frequency, c.employment_type, c.casual_loading_rate);
    struct SuperCase {
        sys_seconds at;
        double rate;
        const char* month;
    };
    const SuperCase super_cases[] = {
        {sys_days{year{2025} / June / 30} + hours{23} + minutes{59} + seconds{59}, 11.5, "2025-06"},
        {sys_days{year{2025} / July / 1}, 12.0, "2025-07"},
    };
    for (const auto& sc : super_cases) {
        SCOPED_TRACE(sc.month);
        clock->set(sc.at);
        expect_breakdown(ok("calculate_employee_true_cost", {{"employeeId", id}}), c, sc.rate);
        expect_breakdown(ok("calculate_all_true_costs")["employees"][0], c, sc.rate);
        EXPECT_EQ(count(fmt::format("SELECT COUNT(*) FROM employee_cost_breakdown WHERE calculation_date = '{}' "
                                    "AND superannuation_rate = {}",
                                    sc.month, sc.rate)),
                  1);
    }

    // One dollar over the NSW threshold, paid on 1 July 2024: inside the twelve months up to
    // 1 July 2025, outside those up to the day after.
    sql("INSERT INTO payroll_runs (id, pay_period_start, pay_period_end, payment_date, status, total_gross_wages) "
        "VALUES ('run', '2024-06-24', '2024-06-30', '2024-07-01', 'completed', 1200001)");
    struct TaxCase {
        sys_days day;
        bool applies;
    };
    const TaxCase tax_cases[] = {{year{2025} / July / 1, true}, {year{2025} / July / 2, false}};
    for (const auto& tc : tax_cases) {
        SCOPED_TRACE(tc.applies ? "1 July 2025" : "2 July 2025");
        clock->set(tc.day + hours{12});
        EXPECT_EQ(ok("calculate_employee_true_cost", {{"employeeId", id}})["payroll_tax_applies"], tc.applies);
        EXPECT_EQ(ok("calculate_all_true_costs")["employees"][0]["payroll_tax_applies"], tc.applies);
    }
}

TEST_F(TrueCostEngineTest, PayFrequencyIsMatchedExactly) {
    struct Case {
        const char* frequency;
        double pay_rate;
        double base;
    };
    const Case cases[] = {
        {"daily", 228, 30},          {"weekly", 1140, 30},         {"fortnightly", 2280, 30},
        {"monthly", 5199.9, 30},     {"salary", 62400, 30},        {"annual", 62400, 30},
        {"hourly", 30, 30},          {"Weekly", 1140, 1140},       {"hourly ", 30, 30},
        {"weekly ", 1140, 1140},     {"", 30, 30},
    };
    for (const auto& c : cases) {
        const std::string id = add_employee(c.pay_rate, std::string(c.frequency), "full_time", std::nullopt);
        const json b = ok("calculate_employee_true_cost", {{"employeeId", id}});
        EXPECT_NEAR(b["base_hourly_rate"].get<double>(), c.base, kTol) << '"' << c.frequency << '"';
    }
}

TEST_F(TrueCostEngineTest, EmploymentTypeIsNormalized) {
    struct Case {
        std::optional<std::string> given;
        const char* type;
        double annual_hours;
    };
    const Case cases[] = {
        {"full_time", "full_time", 1976}, {"FT", "full_time", 1976},       {"fulltime", "full_time", 1976},
        {"full-time", "full_time", 1976}, {"Permanent", "full_time", 1976}, {"Full Time", "full_time", 1976},
        {"contractor", "full_time", 1976}, {std::nullopt, "full_time", 1976}, {"pt", "part_time", 1040},
        {"PartTime", "part_time", 1040},  {"part_time", "part_time", 1040},   {"Part-Time", "part_time", 1040},
        {"Casual", "casual", 1976},       {"cas", "casual", 1976},
    };
    for (const auto& c : cases) {
        const std::string id = add_employee(30, "hourly", c.given, std::nullopt);
        const json b = ok("calculate_employee_true_cost", {{"employeeId", id}});
        SCOPED_TRACE(c.given.value_or("NULL"));
        EXPECT_EQ(b["employment_type"], c.type);
        EXPECT_NEAR(b["annual_cost"].get<double>(), c.annual_hours * b["total_true_cost_per_hour"].get<double>(),
                    kTol);
    }
}

// Every seeded state: wages one dollar below, at and one dollar above its threshold.
TEST_F(TrueCostEngineTest, PayrollTaxOnlyAboveEachStatesThreshold) {
    struct State {
        const char* code;
        double rate;
        double threshold;
    };
    const State states[] = {{"NSW", 4.85, 1200000}, {"VIC", 4.85, 700000},  {"QLD", 4.75, 1300000},
                            {"WA", 5.5, 1000000},   {"SA", 4.95, 1500000},  {"TAS", 4.0, 1250000},
                            {"ACT", 6.85, 2000000}, {"NT", 5.5, 1500000},   {"XX", 4.85, 1200000}};
    const std::string id = add_employee(40, "hourly", "full_time", std::nullopt);
    for (const auto& s : states) {
        set_business(fmt::format("'{}'", s.code), "'other'");
        for (const double offset : {-1.0, 0.0, 1.0}) {
            sql("DELETE FROM payroll_runs");
            // Split over two runs, plus one outside the twelve months that must not count.
            add_pay_run(s.threshold / 2, 20, "draft");
            add_pay_run(s.threshold / 2 + offset, 200, "completed");
            add_pay_run(5000000, 400);
            const json b = ok("calculate_employee_true_cost", {{"employeeId", id}});
            SCOPED_TRACE(fmt::format("{} {:+}", s.code, offset));
            EXPECT_EQ(b["payroll_tax_applies"], offset > 0);
            EXPECT_NEAR(b["payroll_tax_rate"].get<double>(), s.rate, kTol);
            EXPECT_NEAR(b["payroll_tax_per_hour"].get<double>(), offset > 0 ? s.rate / 100 * 40 : 0.0, kTol);
        }
    }
}

TEST_F(TrueCostEngineTest, RatesComeFromTheTables) {
    // A rate changed in the table is the rate used: nothing is built in for a known row.
    set_business("'WA'", "'trades'");
    sql("UPDATE payroll_tax_rates SET tax_rate = 9.0, threshold = 10 WHERE state = 'WA'");
    sql("UPDATE industry_cost_factors SET workers_comp_rate_typical = 3.0, typical_training_cost = NULL, "
        "typical_turnover_months = 12 WHERE industry = 'trades'");
    add_pay_run(11);
    const std::string id = add_employee(20, "hourly", "full_time", std::nullopt);
    const json b = ok("calculate_employee_true_cost", {{"employeeId", id}});
    EXPECT_EQ(b["payroll_tax_applies"], true);
    EXPECT_NEAR(b["payroll_tax_per_hour"].get<double>(), 0.09 * 20, kTol);
    EXPECT_NEAR(b["workers_comp_per_hour"].get<double>(), 0.03 * 20, kTol);
    // NULL training cost falls back to 2000, the stored 12 months stay.
    EXPECT_NEAR(b["training_onboarding_per_hour"].get<double>(), 2000 / (12 * 173.33), kTol);

    // A NULL workers' compensation rate falls back to 2.5.
    sql("UPDATE industry_cost_factors SET workers_comp_rate_typical = NULL WHERE industry = 'trades'");
    EXPECT_NEAR(ok("calculate_employee_true_cost", {{"employeeId", id}})["workers_comp_rate"].get<double>(), 2.5,
                kTol);
}

TEST_F(TrueCostEngineTest, EmployeesThatCannotBeComputed) {
    const std::string zero = add_employee(0, "weekly", "full_time", std::nullopt);
    const std::string negative = add_employee(-5, "hourly", "full_time", std::nullopt);
    const std::string no_rate = create_employee({{"first_name", "Bo"}, {"last_name", "Diaz"}})["id"];

    EXPECT_EQ(err("calculate_employee_true_cost", {{"employeeId", zero}}), "Employee Ann Lee has no valid pay rate");
    EXPECT_EQ(err("calculate_employee_true_cost", {{"employeeId", negative}}),
              "Employee Ann Lee has no valid pay rate");
    EXPECT_EQ(err("calculate_employee_true_cost", {{"employeeId", no_rate}}),
              "Employee Bo Diaz has no valid pay rate");
    EXPECT_EQ(err("calculate_employee_true_cost", {{"employeeId", "nobody"}}),
              "Employee not found: Query returned no rows");
    EXPECT_EQ(err("calculate_employee_true_cost"),
              "invalid args `employeeId` for command `calculate_employee_true_cost`: "
              "command calculate_employee_true_cost missing required key employeeId");
    // Computing one employee stores nothing.
    add_employee(30, "hourly", "full_time", std::nullopt);
    EXPECT_EQ(count("SELECT COUNT(*) FROM employee_cost_breakdown"), 0);
}

TEST_F(TrueCostEngineTest, FiguresThatOverflowAreRefusedForThatEmployee) {
    struct Case {
        double pay_rate;
        const char* frequency;
        const char* type;
        std::optional<double> loading;
    };
    const Case cases[] = {
        {1.7e308, "hourly", "casual", -1.7e308},  // the loading's product overflows
        {1.7e308, "hourly", "full_time", std::nullopt},  // the leave and the total overflow
        {1e306, "hourly", "full_time", std::nullopt},     // only the annual cost overflows
    };
    for (const auto& c : cases) {
        sql("DELETE FROM employee_cost_breakdown; DELETE FROM employees");
        const std::string id = add_employee(c.pay_rate, c.frequency, c.type, c.loading);
        EXPECT_EQ(err("calculate_employee_true_cost", {{"employeeId", id}}),
                  "Employee Ann Lee has pay figures too large to calculate")
            << c.type;
        // The whole team's figure leaves that employee out instead of storing or answering nulls.
        const json all = ok("calculate_all_true_costs");
        EXPECT_TRUE(all["employees"].empty()) << all.dump();
        EXPECT_EQ(count("SELECT COUNT(*) FROM employee_cost_breakdown"), 0);
    }
}

// An employee that cannot be costed is left out of the figures, and the summary says who and why.
TEST_F(TrueCostEngineTest, CalculateAllSkipsWhatItCannotComputeWithAWarning) {
    const std::string good = add_employee(1140, "weekly", "full_time", std::nullopt);
    const std::string part = add_employee(52000, "salary", "part_time", std::nullopt);
    const std::string zero = add_employee(0, "hourly", "full_time", std::nullopt);
    const std::string unreadable = add_employee(30, "hourly", "full_time", std::nullopt);
    sql("UPDATE employees SET pay_rate = 'lots' WHERE id = '" + unreadable + "'");
    create_employee({{"first_name", "No"}, {"last_name", "Rate"}});  // not selected at all
    const std::string on_leave = add_employee(30, "hourly", "full_time", std::nullopt);
    ok("update_employee", {{"input", {{"id", on_leave}, {"status", "on_leave"}}}});

    ::testing::internal::CaptureStderr();
    const json all = ok("calculate_all_true_costs");
    const std::string warnings = ::testing::internal::GetCapturedStderr();
    const std::string unread = "Employee " + unreadable + " could not be read: Invalid column type Text at index: 1, name: pay_rate";
    // Listed in no set order.
    EXPECT_THAT(all["not_costed"].get<std::vector<std::string>>(),
                ::testing::UnorderedElementsAre("Employee Ann Lee has no valid pay rate", unread));
    EXPECT_NE(warnings.find("Warning: Failed to calculate cost for employee " + zero +
                            ": Employee Ann Lee has no valid pay rate\n"),
              std::string::npos)
        << warnings;
    EXPECT_NE(warnings.find("Warning: Failed to calculate cost for employee " + unreadable + ": " + unread + "\n"),
              std::string::npos)
        << warnings;

    ASSERT_EQ(all["employees"].size(), 2u);
    std::vector<std::string> ids;
    double annual = 0, markup = 0;
    for (const auto& b : all["employees"]) {
        ids.push_back(b["employee_id"]);
        annual += b["annual_cost"].get<double>();
        markup += b["markup_percentage"].get<double>();
    }
    EXPECT_THAT(ids, ::testing::UnorderedElementsAre(good, part));
    EXPECT_NEAR(all["total_annual_cost"].get<double>(), annual, kTol);
    EXPECT_NEAR(all["average_markup_pct"].get<double>(), markup / 2, kTol);
    EXPECT_EQ(count("SELECT COUNT(*) FROM employee_cost_breakdown"), 2);
}

TEST_F(TrueCostEngineTest, OneStoredBreakdownPerEmployeeAndMonth) {
    const std::string a = add_employee(1140, "weekly", "full_time", std::nullopt);
    const std::string b = add_employee(32, std::nullopt, "casual", std::nullopt);
    // A breakdown from an earlier month stays where it is.
    sql("INSERT INTO employee_cost_breakdown (employee_id, calculation_date, base_hourly_rate, employment_type, "
        "total_true_cost_per_hour) VALUES ('" + a + "', '2000-01', 1, 'full_time', 1)");

    ok("calculate_all_true_costs");
    ok("update_employee", {{"input", {{"id", a}, {"pay_rate", 1520}}}});  // 40 an hour
    ok("calculate_all_true_costs");

    const std::string month = utc_month();
    EXPECT_EQ(count("SELECT COUNT(*) FROM employee_cost_breakdown"), 3);
    EXPECT_EQ(count("SELECT COUNT(*) FROM employee_cost_breakdown WHERE calculation_date = '" + month + "'"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM employee_cost_breakdown WHERE calculation_date = '2000-01'"), 1);
    // The month's row is the second run's.
    EXPECT_EQ(count("SELECT CAST(base_hourly_rate AS INTEGER) FROM employee_cost_breakdown WHERE employee_id = '" +
                    a + "' AND calculation_date = '" + month + "'"),
              40);
    EXPECT_EQ(count("SELECT payroll_tax_applies + 10 * (casual_loading_rate = 25.0) FROM employee_cost_breakdown "
                    "WHERE employee_id = '" + b + "'"),
              10);
}

TEST_F(TrueCostEngineTest, NoEmployeeGivesAnEmptySummaryAndKeepsStoredRows) {
    set_business("'VIC'", "'retail'");
    const std::string a = add_employee(30, "hourly", "full_time", std::nullopt);
    ok("calculate_all_true_costs");
    ok("update_employee", {{"input", {{"id", a}, {"status", "terminated"}}}});

    const auto reply = call("calculate_all_true_costs");
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(*reply, R"({"employees":[],"total_annual_cost":0.0,"average_markup_pct":0.0,)"
                      R"("business_state":"VIC","business_industry":"retail","not_costed":[]})");
    EXPECT_EQ(count("SELECT COUNT(*) FROM employee_cost_breakdown"), 1);
}

TEST_F(TrueCostEngineTest, AFailedStoreIsReportedAndTheBreakdownStillAnswered) {
    const std::string a = add_employee(30, "hourly", "full_time", std::nullopt);
    sql("CREATE TRIGGER refuse_breakdowns BEFORE INSERT ON employee_cost_breakdown "
        "BEGIN SELECT RAISE(ABORT, 'disk is full'); END");

    ::testing::internal::CaptureStderr();
    const json all = ok("calculate_all_true_costs");
    const std::string warnings = ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(all["employees"].size(), 1u);
    EXPECT_EQ(warnings, "Warning: Failed to store cost breakdown for employee " + a + ": disk is full\n");
    EXPECT_EQ(count("SELECT COUNT(*) FROM employee_cost_breakdown"), 0);
}

// The entry point the accounting sync calls after writing employees and pay runs.
TEST_F(TrueCostEngineTest, RecalculateStoresEveryActiveEmployee) {
    const std::string a = add_employee(30, "hourly", "full_time", std::nullopt);
    const std::string zero = add_employee(0, "hourly", "full_time", std::nullopt);

    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(recalculate_all_true_costs_locked(*db, *clock).has_value());
    const std::string warnings = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(warnings, "True cost recalc: skipped employee " + zero + ": Employee Ann Lee has no valid pay rate\n");
    EXPECT_EQ(count("SELECT COUNT(*) FROM employee_cost_breakdown WHERE employee_id = '" + a + "'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM employee_cost_breakdown"), 1);
}

}  // namespace
}  // namespace vantrel::workforce_test

namespace vantrel::workforce_test {
namespace {

// The whole road through the headless tool: a business, a casual employee and a pay run made by
// commands, then the team's true cost, one JSON line per request.
TEST(WorkforceInvoke, CasualCostThroughTheHeadlessTool) {
    const std::filesystem::path tool = std::filesystem::path(VANTREL_BINARY_DIR) / "vantrel-invoke";
    if (!std::filesystem::exists(tool)) GTEST_SKIP() << "vantrel-invoke not built";
    dbtest::TempDir dir;
    const std::string paid = utc_date(-30);
    const std::vector<std::string> requests = {
        R"({"cmd":"create_business","args":{"name":"Cafe","industry":"hospitality"}})",
        R"({"cmd":"create_employee","args":{"input":{"first_name":"Ann","last_name":"Lee",)"
        R"("employment_type":"casual","pay_rate":32}}})",
        R"({"cmd":"create_payroll_run","args":{"input":[")" + paid + R"(",")" + paid + R"(",")" + paid + R"("]}})",
        R"({"cmd":"calculate_all_true_costs"})",
    };
    {
        std::ofstream in(dir / "in.jsonl");
        for (const auto& r : requests) in << r << '\n';
    }
    // The line item needs the ids made above, so it goes in a second session on the same folder.
    const auto run = [&](const std::string& input_name) {
        const std::string cmd =
            fmt::format("env HOME='{0}' XDG_DATA_HOME='{0}/data' '{1}' < '{0}/{2}' > '{0}/out' 2>/dev/null",
                        dir.path().string(), tool.string(), input_name);
        EXPECT_EQ(std::system(cmd.c_str()), 0);
        std::vector<json> lines;
        std::ifstream out(dir / "out");
        for (std::string line; std::getline(out, line);) lines.push_back(json::parse(line));
        return lines;
    };
    auto first = run("in.jsonl");
    ASSERT_EQ(first.size(), 4u);
    for (const auto& line : first) ASSERT_EQ(line["ok"], true) << line.dump();
    const std::string employee = first[1]["value"]["id"];
    const std::string pay_run = first[2]["value"]["id"];
    EXPECT_EQ(first[3]["value"]["employees"][0]["payroll_tax_applies"], false);

    {
        std::ofstream in(dir / "in2.jsonl");
        // The array form: run, employee, three hours, five amounts, notes.
        const json item = {pay_run, employee, nullptr, nullptr, nullptr, 1300000, 0, 0, 0, 1300000, nullptr};
        in << json({{"cmd", "create_payroll_line_item"}, {"args", {{"input", item}}}}).dump() << '\n'
           << R"({"cmd":"calculate_all_true_costs"})" << '\n';
    }
    auto second = run("in2.jsonl");
    ASSERT_EQ(second.size(), 2u);
    ASSERT_EQ(second[1]["ok"], true) << second[1].dump();
    const json& summary = second[1]["value"];
    EXPECT_EQ(summary["business_state"], "NSW");
    EXPECT_EQ(summary["business_industry"], "hospitality");
    const EngineCase& casual = kEngineCases[1];
    ASSERT_EQ(summary["employees"].size(), 1u);
    expect_breakdown(summary["employees"][0], casual, todays_super_rate());
}

}  // namespace
}  // namespace vantrel::workforce_test
