#include <gtest/gtest.h>

#include <tuple>

#include <string>
#include <utility>
#include <vector>

#include "workforce_test_support.hpp"

namespace vantrel::workforce_test {
namespace {

class PayrollTest : public WorkforceTest {
protected:
    std::string new_run(const std::string& start = "2024-07-01") {
        const json input = {{"pay_period_start", start}, {"pay_period_end", "2024-07-14"}, {"payment_date", "2024-07-15"}};
        return ok("create_payroll_run", {{"input", input}})["id"];
    }
    json item(const std::string& run, const std::string& employee, double gross, double tax, double super_,
              double deductions, double net) {
        return {{"payroll_run_id", run}, {"employee_id", employee}, {"gross_wages", gross}, {"tax_withheld", tax},
                {"super_contribution", super_}, {"other_deductions", deductions}, {"net_pay", net}};
    }
    std::string employee = create_employee({{"pay_rate", 30}})["id"];
};

TEST_F(PayrollTest, NewRunIsAnEmptyDraft) {
    const auto reply = call("create_payroll_run", {{"input", {"2024-07-01", "2024-07-14", "2024-07-15"}}});
    ASSERT_TRUE(reply.has_value());
    const json run = json::parse(*reply);
    EXPECT_EQ(run["status"], "draft");
    EXPECT_EQ(run["source"], "manual");
    EXPECT_EQ(run["created_at"], run["updated_at"]);
    EXPECT_TRUE(run["xero_payrun_id"].is_null());
    EXPECT_NE(reply->find(R"("total_gross_wages":0.0,"total_tax_withheld":0.0,"total_super":0.0,)"
                          R"("total_deductions":0.0,"total_net_pay":0.0,)"),
              std::string::npos);
    EXPECT_EQ(ok("get_payroll_run", {{"id", run["id"]}}), run);
}

TEST_F(PayrollTest, TotalsAreTheSumsOfTheLineItems) {
    const std::string run = new_run();
    const std::string other_run = new_run("2024-06-15");
    const std::string second = create_employee({{"first_name", "Bo"}})["id"];

    const json first = ok("create_payroll_line_item", {{"input", item(run, employee, 1000, 200, 115, 0, 800)}});
    EXPECT_TRUE(first["hours_worked"].is_null());
    EXPECT_TRUE(first["notes"].is_null());
    json after_one = ok("get_payroll_run", {{"id", run}});
    EXPECT_EQ(after_one["total_gross_wages"], 1000.0);
    EXPECT_EQ(after_one["total_tax_withheld"], 200.0);
    EXPECT_EQ(after_one["total_super"], 115.0);
    EXPECT_EQ(after_one["total_deductions"], 0.0);
    EXPECT_EQ(after_one["total_net_pay"], 800.0);
    EXPECT_NE(after_one["updated_at"], after_one["created_at"]);

    // The same employee twice, another employee: all count.
    json with_hours = item(run, employee, 500, 50, 57.5, 10, 440);
    with_hours["hours_worked"] = 20;
    with_hours["notes"] = "overtime";
    const json second_item = ok("create_payroll_line_item", {{"input", with_hours}});
    EXPECT_EQ(second_item["hours_worked"], 20.0);
    EXPECT_EQ(second_item["notes"], "overtime");
    ok("create_payroll_line_item", {{"input", item(run, second, 100.25, 0, 0, 0.5, 99.75)}});
    ok("create_payroll_line_item", {{"input", item(other_run, second, 7, 7, 7, 7, 7)}});

    const json totals = ok("get_payroll_run", {{"id", run}});
    EXPECT_NEAR(totals["total_gross_wages"].get<double>(), 1600.25, 1e-9);
    EXPECT_NEAR(totals["total_tax_withheld"].get<double>(), 250, 1e-9);
    EXPECT_NEAR(totals["total_super"].get<double>(), 172.5, 1e-9);
    EXPECT_NEAR(totals["total_deductions"].get<double>(), 10.5, 1e-9);
    EXPECT_NEAR(totals["total_net_pay"].get<double>(), 1339.75, 1e-9);

    const json items = ok("get_payroll_line_items", {{"payrollRunId", run}});
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0]["id"], first["id"]);
    EXPECT_EQ(items[1]["id"], second_item["id"]);

    // Runs list by period start, newest first.
    const json runs = ok("get_payroll_runs");
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0]["id"], run);
    EXPECT_EQ(runs[1]["id"], other_run);
}

// Each date a day of the calendar, the period not ending before it starts and pay not going out
// before it starts; anything else is refused with the reason and nothing is stored. Dates are
// stored in their four-two-two form, so runs sort and group by their text.
TEST_F(PayrollTest, RunDatesThatCannotBeTogetherAreRefused) {
    struct Case {
        const char* start;
        const char* end;
        const char* paid;
        const char* answer;  // the stored start, or the refusal
    };
    const Case cases[] = {
        {"2025-03-01", "2025-03-14", "2025-03-18", "2025-03-01"},
        {"2025-03-01", "2025-03-01", "2025-03-01", "2025-03-01"},  // a one-day period paid that day
        {"2025-03-01", "2025-03-14", "2025-03-07", "2025-03-01"},  // paid before the period ends
        {"2025-3-1", "2025-3-14", "2025-3-18", "2025-03-01"},
        {"2024-02-29", "2024-03-13", "2024-03-15", "2024-02-29"},
        {"2025-03-14", "2025-03-01", "2025-03-18", "The period ends before it starts"},
        {"2025-03-01", "2025-02-28", "2025-02-27", "The period ends before it starts"},
        {"2025-03-01", "2025-03-14", "2025-02-28", "The payment date falls before the period starts"},
        {"2025-02-31", "2025-03-14", "2025-03-18", "The period start is not a date"},
        {"2025-02-29", "2025-03-14", "2025-03-18", "The period start is not a date"},
        {"not a date", "2025-03-14", "2025-03-18", "The period start is not a date"},
        {"2025-03-01", "2025-13-01", "2025-03-18", "The period end is not a date"},
        {"2025-03-01", "2025-03-14", "", "The payment date is not a date"},
        {"2025-03-01", "2025-03-14", "2025-03-18T09:00:00Z", "The payment date is not a date"},
        {"1900-01-01", "1900-01-14", "1900-01-15", "1900-01-01"},
        {"2100-12-01", "2100-12-14", "2100-12-31", "2100-12-01"},
        {"0001-01-01", "2025-03-14", "2025-03-18", "The period start must fall in a year from 1900 to 2100"},
        {"1899-12-31", "2025-03-14", "2025-03-18", "The period start must fall in a year from 1900 to 2100"},
        {"2025-03-01", "9999-12-31", "2025-03-18", "The period end must fall in a year from 1900 to 2100"},
        {"2025-03-01", "2025-03-14", "2101-01-01", "The payment date must fall in a year from 1900 to 2100"},
    };
    int stored = 0;
    for (const auto& c : cases) {
        const json input = {{"pay_period_start", c.start}, {"pay_period_end", c.end}, {"payment_date", c.paid}};
        const auto reply = call("create_payroll_run", {{"input", input}});
        if (reply) {
            ++stored;
            EXPECT_EQ(json::parse(*reply)["pay_period_start"], c.answer) << input.dump();
        } else {
            EXPECT_EQ(reply.error(), c.answer) << input.dump();
        }
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM payroll_runs"), stored);
    // The run typed with one-digit months is stored like the first.
    EXPECT_EQ(count("SELECT COUNT(*) FROM payroll_runs WHERE pay_period_start = '2025-03-01' AND "
                    "pay_period_end = '2025-03-14' AND payment_date = '2025-03-18'"),
              2);
}

TEST_F(PayrollTest, LineItemForAMissingRunOrEmployeeChangesNothing) {
    const std::string run = new_run();
    ok("create_payroll_line_item", {{"input", item(run, employee, 100, 0, 0, 0, 100)}});
    for (const auto& bad : {item("no-run", employee, 1, 1, 1, 1, 1), item(run, "nobody", 1, 1, 1, 1, 1)}) {
        EXPECT_EQ(err("create_payroll_line_item", {{"input", bad}}), "FOREIGN KEY constraint failed");
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM payroll_line_items"), 1);
    EXPECT_EQ(ok("get_payroll_run", {{"id", run}})["total_gross_wages"], 100.0);
}

// Two items of 1.7e308 once made a run's total infinite, read back as null, and items of 0.005 and
// 0.005 made a total of 0.02: a figure no pay has is refused by its field's name and nothing is
// written; an amount is stored as its cents.
TEST_F(PayrollTest, LineItemFiguresAreRefusedOrStoredToTheCent) {
    const std::string run = new_run();
    ok("create_payroll_line_item", {{"input", item(run, employee, 100, 0, 0, 0, 100)}});
    // The arguments of a line item whose `field` is the number written `value`, as the page's JSON.
    const auto add = [&](const char* field, const char* value) {
        json fields = item(run, employee, 500, 1, 1, 1, 400);
        fields[field] = "@";
        std::string input = fields.dump();
        input.replace(input.find(R"("@")"), 3, value);
        return router->call("create_payroll_line_item", R"({"input":)" + input + "}");
    };
    struct Case {
        const char* field;
        const char* value;
        const char* answer;  // the refusal, or "" when the item is stored
        double stored = 0;   // what the field then reads back as
    };
    const Case cases[] = {
        {"gross_wages", "1234.56", "", 1234.56},
        {"gross_wages", "10000000", "", 1e7},
        {"gross_wages", "1e6", "", 1e6},  // a JSON number, however written
        {"tax_withheld", "0.30000000000000004", "", 0.3},
        {"super_contribution", "0", "", 0},
        {"hours_worked", "38.25", "", 38.25},
        {"overtime_hours", "8784", "", 8784},
        {"net_pay", "500", "", 500},  // all of it paid out
        {"gross_wages", "0.005", "Invalid gross_wages: must be in whole cents"},
        {"net_pay", "399.999", "Invalid net_pay: must be in whole cents"},
        {"gross_wages", "-1", "Invalid gross_wages: must be a number from 0 to 10,000,000"},
        {"tax_withheld", "-0.01", "Invalid tax_withheld: must be a number from 0 to 10,000,000"},
        {"other_deductions", "-1.7976931348623157e308", "Invalid other_deductions: must be a number from 0 to 10,000,000"},
        {"super_contribution", "10000000.01", "Invalid super_contribution: must be a number from 0 to 10,000,000"},
        {"gross_wages", "1.7e308", "Invalid gross_wages: must be a number from 0 to 10,000,000"},
        {"net_pay", "500.01", "Invalid net_pay: must be no more than the gross_wages"},
        {"gross_wages", "399.99", "Invalid net_pay: must be no more than the gross_wages"},
        {"hours_worked", "-0.5", "Invalid hours_worked: must be a number from 0 to 8,784"},
        {"regular_hours", "1e300", "Invalid regular_hours: must be a number from 0 to 8,784"},
        {"overtime_hours", "8784.5", "Invalid overtime_hours: must be a number from 0 to 8,784"},
    };
    int stored = 1;
    for (const auto& c : cases) {
        const auto reply = add(c.field, c.value);
        if (*c.answer == '\0') {
            ASSERT_TRUE(reply.has_value()) << c.field << " " << c.value << ": " << reply.error();
            ++stored;
            EXPECT_EQ(json::parse(*reply)[c.field], c.stored) << c.field << " " << c.value;
        } else {
            ASSERT_FALSE(reply.has_value()) << c.field << " " << c.value << ": " << *reply;
            EXPECT_EQ(reply.error(), c.answer) << c.field << " " << c.value;
        }
    }
    // A number too large for a double never gets this far: it is no JSON the page can write.
    EXPECT_EQ(add("net_pay", "1e400").error(),
              "invalid args `input` for command `create_payroll_line_item`: arguments are not valid JSON");
    EXPECT_EQ(count("SELECT COUNT(*) FROM payroll_line_items"), stored);

    // The run's totals are the sums of its items as they read back.
    const json items = ok("get_payroll_line_items", {{"payrollRunId", run}});
    const json totals = ok("get_payroll_run", {{"id", run}});
    for (const auto& [figure, total] : {std::pair{"gross_wages", "total_gross_wages"}, {"tax_withheld", "total_tax_withheld"},
                                        {"super_contribution", "total_super"}, {"other_deductions", "total_deductions"},
                                        {"net_pay", "total_net_pay"}}) {
        double sum = 0;
        for (const auto& i : items) sum += i[figure].get<double>();
        EXPECT_NEAR(totals[total].get<double>(), sum, 1e-6) << total;
    }

    // A total past ten trillion is refused by the total's name, and nothing of the item is
    // written. Only rows written by a sync can come near it.
    const std::string full = new_run();
    sql("INSERT INTO payroll_line_items (id, payroll_run_id, employee_id, gross_wages, tax_withheld, "
        "super_contribution, other_deductions, net_pay) VALUES ('synced', '" + full + "', '" + employee +
        "', 9999999999999.99, 0, 0, 0, 9999999999999.99)");
    ok("create_payroll_line_item", {{"input", item(full, employee, 0, 0, 1, 0, 0)}});
    EXPECT_EQ(err("create_payroll_line_item", {{"input", item(full, employee, 0.02, 0, 0, 0, 0)}}),
              "Invalid gross_wages: the run's total_gross_wages would pass 10,000,000,000,000 either way");
    const json full_totals = ok("get_payroll_run", {{"id", full}});
    EXPECT_EQ(full_totals["total_gross_wages"], 9999999999999.99);
    EXPECT_EQ(full_totals["total_super"], 1.0);
    EXPECT_EQ(ok("get_payroll_line_items", {{"payrollRunId", full}}).size(), 2u);
}

// A run's totals are exact to the cent however many items it has: a thousand large items, added
// one after another as floats, drift by cents.
TEST_F(PayrollTest, TotalsAreExactToTheCent) {
    const std::string run = new_run();
    for (int i = 0; i < 1000; ++i)
        ok("create_payroll_line_item", {{"input", item(run, employee, 9'999'999.99, 0.29, 0.1, 0.2, 1234567.89)}});
    const json totals = ok("get_payroll_run", {{"id", run}});
    EXPECT_EQ(totals["total_gross_wages"], 9'999'999'990.0);
    EXPECT_EQ(totals["total_tax_withheld"], 290.0);
    EXPECT_EQ(totals["total_super"], 100.0);
    EXPECT_EQ(totals["total_deductions"], 200.0);
    EXPECT_EQ(totals["total_net_pay"], 1'234'567'890.0);
}

// The item and the run's new totals are written together: when the totals cannot be written,
// the item is not stored either.
TEST_F(PayrollTest, FailedTotalsUpdateLeavesNoLineItem) {
    const std::string run = new_run();
    sql("CREATE TRIGGER freeze_runs BEFORE UPDATE ON payroll_runs BEGIN SELECT RAISE(ABORT, 'runs are frozen'); END");
    EXPECT_EQ(err("create_payroll_line_item", {{"input", item(run, employee, 100, 0, 0, 0, 100)}}), "runs are frozen");
    EXPECT_EQ(count("SELECT COUNT(*) FROM payroll_line_items"), 0);
    EXPECT_EQ(ok("get_payroll_line_items", {{"payrollRunId", run}}), json::array());
}

TEST_F(PayrollTest, DeletingARunTakesItsLineItems) {
    const std::string run = new_run();
    const std::string kept = new_run();
    ok("create_payroll_line_item", {{"input", item(run, employee, 100, 0, 0, 0, 100)}});
    ok("create_payroll_line_item", {{"input", item(run, employee, 200, 0, 0, 0, 200)}});
    ok("create_payroll_line_item", {{"input", item(kept, employee, 300, 0, 0, 0, 300)}});

    EXPECT_EQ(ok("delete_payroll_run", {{"id", run}}), nullptr);
    EXPECT_EQ(ok("get_payroll_line_items", {{"payrollRunId", run}}), json::array());
    EXPECT_TRUE(ok("get_payroll_run", {{"id", run}}).is_null());
    EXPECT_EQ(count("SELECT COUNT(*) FROM payroll_line_items"), 1);
    EXPECT_EQ(ok("delete_payroll_run", {{"id", run}}), nullptr);  // again: nothing to delete, no error
}

TEST_F(PayrollTest, ReadsAndArgumentFailures) {
    EXPECT_EQ(ok("get_payroll_runs"), json::array());
    EXPECT_EQ(ok("get_payroll_line_items", {{"payrollRunId", "nothing"}}), json::array());
    EXPECT_TRUE(ok("get_payroll_run", {{"id", "nothing"}}).is_null());

    struct Case {
        const char* command;
        json args;
        const char* rejection;
    };
    const Case cases[] = {
        {"delete_payroll_run", {{"id", 5}},
         "invalid args `id` for command `delete_payroll_run`: invalid type: integer `5`, expected a string"},
        {"create_payroll_run", json::object(),
         "invalid args `input` for command `create_payroll_run`: command create_payroll_run missing required key "
         "input"},
        {"create_payroll_run", {{"input", {{"pay_period_start", "a"}, {"pay_period_end", "b"}}}},
         "invalid args `input` for command `create_payroll_run`: missing field `payment_date`"},
        {"create_payroll_run", {{"input", {"a", "b"}}},
         "invalid args `input` for command `create_payroll_run`: invalid length 2, expected struct "
         "CreatePayrollRunInput with 3 elements"},
        {"create_payroll_line_item", {{"input", {{"payroll_run_id", "r"}, {"employee_id", "e"}}}},
         "invalid args `input` for command `create_payroll_line_item`: missing field `gross_wages`"},
        {"get_payroll_line_items", {{"id", "r"}},
         "invalid args `payrollRunId` for command `get_payroll_line_items`: command get_payroll_line_items missing "
         "required key payrollRunId"},
    };
    for (const auto& c : cases) EXPECT_EQ(err(c.command, c.args), c.rejection);
    EXPECT_EQ(count("SELECT COUNT(*) FROM payroll_runs"), 0);
}

}  // namespace
}  // namespace vantrel::workforce_test
