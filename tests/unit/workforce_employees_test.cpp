#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "workforce_test_support.hpp"

namespace vantrel::workforce_test {
namespace {

using EmployeesTest = WorkforceTest;

TEST_F(EmployeesTest, CreateStoresDefaultsAndAnswersTheRow) {
    const json e = create_employee({{"first_name", ""},
                                    {"employee_number", "E-7"},
                                    {"pay_rate", 25},
                                    {"pay_frequency", "weekly"},
                                    {"id", "ignored"},
                                    {"status", "terminated"},
                                    {"end_date", "2030-01-01"}});
    EXPECT_EQ(e["id"].get<std::string>().size(), 36u);
    EXPECT_NE(e["id"], "ignored");
    EXPECT_EQ(e["first_name"], "");
    EXPECT_EQ(e["status"], "active");
    EXPECT_EQ(e["source"], "manual");
    EXPECT_EQ(e["created_at"], e["updated_at"]);
    EXPECT_TRUE(e["created_at"].get<std::string>().ends_with("+00:00"));
    for (const char* key : {"end_date", "tfn", "tax_scale", "super_fund_name", "super_member_number",
                            "xero_employee_id", "casual_loading_rate", "email"})
        EXPECT_TRUE(e[key].is_null()) << key;
    // Keys in record order, so the row read back is what the reply carries.
    std::vector<std::string> keys;
    for (auto it = e.begin(); it != e.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys.size(), 25u);
    EXPECT_EQ(ok("get_employee", {{"id", e["id"]}}), e);

    const auto raw = call("get_employee", {{"id", e["id"]}});
    ASSERT_TRUE(raw.has_value());
    EXPECT_NE(raw->find(R"("pay_rate":25.0,)"), std::string::npos) << *raw;
    EXPECT_NE(raw->find(R"("award_level":null,"casual_loading_rate":null,"xero_employee_id":null,)"),
              std::string::npos);
}

TEST_F(EmployeesTest, CasualLoadingIsSettledAtCreation) {
    struct Case {
        std::optional<std::string> type;
        std::optional<double> given;
        std::optional<double> stored;
    };
    const Case cases[] = {
        {"casual", std::nullopt, 0.25}, {"CAS", std::nullopt, 0.25},       {"Casual", std::nullopt, std::nullopt},
        {"part-time", std::nullopt, std::nullopt}, {std::nullopt, std::nullopt, std::nullopt},
        {"casual", 0.3, 0.3},           {"full-time", 0.3, 0.3},
    };
    for (const auto& c : cases) {
        json input = json::object();
        if (c.type) input["employment_type"] = *c.type;
        if (c.given) input["casual_loading_rate"] = *c.given;
        const json e = create_employee(input);
        SCOPED_TRACE(c.type.value_or("none"));
        if (c.stored) EXPECT_DOUBLE_EQ(e["casual_loading_rate"].get<double>(), *c.stored);
        else EXPECT_TRUE(e["casual_loading_rate"].is_null());
    }
}

// A start or end date is a day of the calendar in the years a business keeps, stored in its
// four-two-two form; anything else is refused with the reason, as for pay runs and documents, and
// nothing is stored or changed.
// The rejection text, or "" for a reply.
std::string refusal_of(const std::expected<std::string, std::string>& reply) { return reply ? "" : reply.error(); }

TEST_F(EmployeesTest, DatesThatAreNoDatesAreRefused) {
    const std::string id = create_employee({{"start_date", "2024-01-01"}})["id"];
    struct Case {
        const char* field;
        const char* date;
        const char* answer;  // the stored date, or the refusal
    };
    const Case cases[] = {
        {"start_date", "2024-02-29", "2024-02-29"},
        {"start_date", "2024-3-7", "2024-03-07"},
        {"start_date", "1900-01-01", "1900-01-01"},
        {"end_date", "2100-12-31", "2100-12-31"},
        {"start_date", "2026-02-30", "The start date is not a date"},
        {"start_date", "2025-02-29", "The start date is not a date"},
        {"start_date", "07/03/2024", "The start date is not a date"},
        {"start_date", "", "The start date is not a date"},
        {"end_date", "2026-04-31", "The end date is not a date"},
        {"end_date", "soon", "The end date is not a date"},
        {"start_date", "0001-01-01", "The start date must fall in a year from 1900 to 2100"},
        {"start_date", "1899-12-31", "The start date must fall in a year from 1900 to 2100"},
        {"end_date", "9999-12-31", "The end date must fall in a year from 1900 to 2100"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.date);
        const bool refused = std::string_view(c.answer).starts_with("The ");
        const auto updated = call("update_employee", {{"input", {{"id", id}, {c.field, c.date}}}});
        if (refused) EXPECT_EQ(refusal_of(updated), c.answer);
        else EXPECT_EQ(json::parse(updated.value_or("{}"))[c.field], c.answer);
        if (std::string_view(c.field) != "start_date") continue;
        const auto created = call("create_employee", {{"input", {{"first_name", "Ann"}, {"last_name", "Lee"}, {c.field, c.date}}}});
        if (refused) EXPECT_EQ(refusal_of(created), c.answer);
        else EXPECT_EQ(json::parse(created.value_or("{}"))[c.field], c.answer);
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM employees"), 4);
    const json kept = ok("get_employee", {{"id", id}});
    EXPECT_EQ(kept["start_date"], "1900-01-01");
    EXPECT_EQ(kept["end_date"], "2100-12-31");
}

// A pay rate is above 0 and within what a business pays by its frequency (an unknown one is read
// per hour); a casual loading is a fraction from 0 to 1. A refusal names the field and stores
// nothing; an update is bounded by the frequency the rate will be paid at, given or stored.
TEST_F(EmployeesTest, PayRatesBeyondAnyPayAreRefused) {
    struct Case {
        std::optional<double> rate;
        std::optional<std::string> frequency;
        std::optional<double> loading;
        const char* refusal;  // "" when stored
    };
    const char* const hourly = "Invalid pay_rate: must be a number above 0 and at most 2,000 an hour";
    const Case cases[] = {
        {0.01, "hourly", std::nullopt, ""},
        {2000, "hourly", std::nullopt, ""},
        {2000, std::nullopt, std::nullopt, ""},
        {20000, "daily", std::nullopt, ""},
        {4'000'000, "salary", std::nullopt, ""},
        {85000, "annual", std::nullopt, ""},
        {1140, "weekly", std::nullopt, ""},
        {30, "hourly", 0, ""},
        {30, "hourly", 1, ""},
        {0, "hourly", std::nullopt, hourly},
        {-25, "hourly", std::nullopt, hourly},
        {2000.01, "hourly", std::nullopt, hourly},
        {1e6, std::nullopt, std::nullopt, hourly},
        {85000, "Salary", std::nullopt, hourly},  // an unknown frequency is per hour
        {20000.5, "daily", std::nullopt, "Invalid pay_rate: must be a number above 0 and at most 20,000 a day"},
        {100001, "weekly", std::nullopt, "Invalid pay_rate: must be a number above 0 and at most 100,000 a week"},
        {200001, "fortnightly", std::nullopt,
         "Invalid pay_rate: must be a number above 0 and at most 200,000 a fortnight"},
        {400001, "monthly", std::nullopt, "Invalid pay_rate: must be a number above 0 and at most 400,000 a month"},
        {4'000'000.01, "salary", std::nullopt,
         "Invalid pay_rate: must be a number above 0 and at most 4,000,000 a year"},
        {1.7e308, "salary", std::nullopt, "Invalid pay_rate: must be a number above 0 and at most 4,000,000 a year"},
        {30, "hourly", -0.25, "Invalid casual_loading_rate: must be a number from 0 to 1"},
        {30, "hourly", 25, "Invalid casual_loading_rate: must be a number from 0 to 1"},
    };
    int stored = 0;
    for (const auto& c : cases) {
        json input = {{"first_name", "Ann"}, {"last_name", "Lee"}};
        if (c.rate) input["pay_rate"] = *c.rate;
        if (c.frequency) input["pay_frequency"] = *c.frequency;
        if (c.loading) input["casual_loading_rate"] = *c.loading;
        const auto reply = call("create_employee", {{"input", input}});
        SCOPED_TRACE(input.dump());
        if (*c.refusal == '\0') {
            EXPECT_TRUE(reply.has_value()) << refusal_of(reply);
            ++stored;
        } else {
            EXPECT_EQ(refusal_of(reply), c.refusal);
        }
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM employees"), stored);

    // Update: the rate against the frequency given, else the stored one; a new frequency against
    // the stored rate.
    const std::string salaried = create_employee({{"pay_rate", 85000}, {"pay_frequency", "salary"}})["id"];
    EXPECT_EQ(ok("update_employee", {{"input", {{"id", salaried}, {"pay_rate", 90000}}}})["pay_rate"], 90000.0);
    EXPECT_EQ(err("update_employee", {{"input", {{"id", salaried}, {"pay_frequency", "hourly"}}}}), hourly);
    EXPECT_EQ(err("update_employee", {{"input", {{"id", salaried}, {"pay_rate", 0}}}}),
              "Invalid pay_rate: must be a number above 0 and at most 4,000,000 a year");
    EXPECT_EQ(err("update_employee", {{"input", {{"id", salaried}, {"casual_loading_rate", 1.5}}}}),
              "Invalid casual_loading_rate: must be a number from 0 to 1");
    const json hourly_now = ok("update_employee", {{"input", {{"id", salaried}, {"pay_rate", 45}, {"pay_frequency", "hourly"}}}});
    EXPECT_EQ(hourly_now["pay_rate"], 45.0);
    EXPECT_EQ(hourly_now["pay_frequency"], "hourly");
    EXPECT_EQ(err("update_employee", {{"input", {{"id", "missing"}, {"pay_rate", 30}}}}), "Query returned no rows");
}

TEST_F(EmployeesTest, ListIsByLastThenFirstNameInByteOrder) {
    EXPECT_EQ(ok("get_employees"), json::array());
    for (const auto& [first, last] : std::vector<std::pair<std::string, std::string>>{
             {"b", "diaz"}, {"a", "Diaz"}, {"z", "Zed"}, {"b", "Diaz"}, {"a", "diaz"}})
        create_employee({{"first_name", first}, {"last_name", last}});
    std::vector<std::string> names;
    for (const auto& e : ok("get_employees")) names.push_back(e["first_name"].get<std::string>() + " " +
                                                              e["last_name"].get<std::string>());
    EXPECT_EQ(names, (std::vector<std::string>{"a Diaz", "b Diaz", "z Zed", "a diaz", "b diaz"}));
}

TEST_F(EmployeesTest, UpdateSetsOnlyWhatIsGiven) {
    const json e = create_employee(
        {{"email", "ann@example.com"}, {"employment_type", "full_time"}, {"pay_rate", 30},
         {"start_date", "2024-01-01"}});
    sql("UPDATE employees SET end_date = '2025-06-30', updated_at = 'earlier' WHERE id = '" +
        e["id"].get<std::string>() + "'");

    // Only the id: nothing but updated_at changes. camelCase keys are not fields and are skipped.
    const json same = ok("update_employee", {{"input", {{"id", e["id"]}, {"payRate", 99}, {"endDate", nullptr}}}});
    EXPECT_NE(same["updated_at"], "earlier");
    EXPECT_EQ(same["created_at"], e["created_at"]);
    EXPECT_EQ(same["end_date"], "2025-06-30");
    EXPECT_EQ(same["pay_rate"], 30.0);

    // null leaves a field as it is; "" is a value; casual is not given a loading on update.
    const json changed = ok("update_employee", {{"input",
                                                 {{"id", e["id"]},
                                                  {"email", nullptr},
                                                  {"end_date", nullptr},
                                                  {"position", ""},
                                                  {"employment_type", "casual"},
                                                  {"status", "on_leave"},
                                                  {"pay_rate", 31.5}}}});
    EXPECT_EQ(changed["email"], "ann@example.com");
    EXPECT_EQ(changed["end_date"], "2025-06-30");
    EXPECT_EQ(changed["position"], "");
    EXPECT_EQ(changed["employment_type"], "casual");
    EXPECT_TRUE(changed["casual_loading_rate"].is_null());
    EXPECT_EQ(changed["status"], "on_leave");
    EXPECT_EQ(changed["pay_rate"], 31.5);
    EXPECT_EQ(ok("get_employee", {{"id", e["id"]}}), changed);

    // The array form: id and sixteen nulls.
    json array = json::array({e["id"]});
    for (int i = 0; i < 16; ++i) array.push_back(nullptr);
    EXPECT_EQ(ok("update_employee", {{"input", array}})["status"], "on_leave");
}

TEST_F(EmployeesTest, ReadsAndFailures) {
    const json cases[][3] = {
        {"get_employee", {{"id", "missing"}}, "null"},
        {"delete_employee", {{"id", "missing"}, {"employeeId", "x"}}, "null"},
    };
    for (const auto& c : cases) {
        auto r = call(c[0].get<std::string>(), c[1]);
        ASSERT_TRUE(r.has_value()) << c[0];
        EXPECT_EQ(*r, c[2].get<std::string>());
    }
    EXPECT_EQ(err("update_employee", {{"input", {{"id", "missing"}, {"status", "active"}}}}),
              "Query returned no rows");
    EXPECT_EQ(err("update_employee", {{"input", {{"first_name", "Ann"}}}}),
              "invalid args `input` for command `update_employee`: missing field `id`");
    EXPECT_EQ(err("update_employee", {{"input", "x"}}),
              "invalid args `input` for command `update_employee`: invalid type: string \"x\", expected struct "
              "UpdateEmployeeInput");
    EXPECT_EQ(err("create_employee", {{"input", {{"first_name", "Ann"}}}}),
              "invalid args `input` for command `create_employee`: missing field `last_name`");
    EXPECT_EQ(err("get_employee", {{"id", 5}}),
              "invalid args `id` for command `get_employee`: invalid type: integer `5`, expected a string");

    // A stored INTEGER pay rate reads as a float; a text one cannot be read.
    const json e = create_employee({});
    const std::string id = e["id"];
    sql("UPDATE employees SET pay_rate = 30 WHERE id = '" + id + "'");
    EXPECT_NE(call("get_employee", {{"id", id}})->find(R"("pay_rate":30.0,)"), std::string::npos);
    sql("UPDATE employees SET pay_rate = 'thirty' WHERE id = '" + id + "'");
    EXPECT_EQ(err("get_employees"), "Invalid column type Text at index: 12, name: pay_rate");
}

TEST_F(EmployeesTest, DeleteTakesBreakdownsAndLineItemsButKeepsRunTotals) {
    const std::string a = create_employee({{"pay_rate", 30}})["id"];
    const std::string b = create_employee({{"pay_rate", 40}})["id"];
    const std::string run = ok("create_payroll_run", {{"input", {"2024-07-01", "2024-07-14", "2024-07-15"}}})["id"];
    for (const auto& [who, gross] : {std::pair{a, 1000.0}, std::pair{b, 500.0}})
        ok("create_payroll_line_item",
           {{"input",
             {{"payroll_run_id", run}, {"employee_id", who}, {"gross_wages", gross}, {"tax_withheld", 0},
              {"super_contribution", 0}, {"other_deductions", 0}, {"net_pay", gross}}}});
    ok("calculate_all_true_costs");
    ASSERT_EQ(count("SELECT COUNT(*) FROM employee_cost_breakdown"), 2);

    EXPECT_EQ(ok("delete_employee", {{"id", a}}), nullptr);
    EXPECT_EQ(count("SELECT COUNT(*) FROM employee_cost_breakdown WHERE employee_id = '" + a + "'"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM employee_cost_breakdown"), 1);
    const json items = ok("get_payroll_line_items", {{"payrollRunId", run}});
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]["employee_id"], b);
    EXPECT_EQ(ok("get_payroll_run", {{"id", run}})["total_gross_wages"], 1500.0);
    EXPECT_TRUE(ok("get_employee", {{"id", a}}).is_null());
}

// The breakdowns and the employee go together: when the employee cannot be deleted, the
// breakdowns are still there.
TEST_F(EmployeesTest, FailedDeleteLeavesTheBreakdowns) {
    const std::string a = create_employee({{"pay_rate", 30}})["id"];
    ok("calculate_all_true_costs");
    sql("CREATE TRIGGER keep_employees BEFORE DELETE ON employees BEGIN SELECT RAISE(ABORT, 'kept'); END");
    EXPECT_EQ(err("delete_employee", {{"id", a}}), "kept");
    EXPECT_EQ(count("SELECT COUNT(*) FROM employee_cost_breakdown WHERE employee_id = '" + a + "'"), 1);
    EXPECT_FALSE(ok("get_employee", {{"id", a}}).is_null());
}

}  // namespace
}  // namespace vantrel::workforce_test
