#include <gtest/gtest.h>

#include <set>
#include <string>

#include "workforce_test_support.hpp"

namespace vantrel::workforce_test {
namespace {

class LaborCostCalculationsTest : public WorkforceTest {
protected:
    static json scenario(const std::string& name) {
        return {{"id", "x"},
                {"name", name},
                {"created_at", ""},
                {"num_employees", 3},
                {"employment_pay_type", "hourly"},
                {"hourly_rate", 32.5},
                {"weekly_pay", nullptr},
                {"hours_per_week", 38},
                {"employment_type", "casual"},
                {"state", "NSW"},
                {"industry", "hospitality"},
                {"super_rate", 11.5},
                {"workers_comp_rate", 2.5},
                {"payroll_tax_rate", 4.85},
                {"leave_loading_rate", 0},
                {"uniforms_cost", 100},
                {"tools_cost", 0},
                {"vehicle_cost", 0},
                {"phone_cost", -20},
                {"training_cost", 500},
                {"base_hourly", 32.5},
                {"true_hourly_cost", 45.1},
                {"burden_percentage", 38.8},
                {"total_weekly_cost", 5141.4},
                {"total_monthly_cost", 22279.4},
                {"total_annual_cost", 267352.8}};
    }
};

TEST_F(LaborCostCalculationsTest, SavedUnderItsOwnIdAndTimeNewestFirst) {
    EXPECT_EQ(ok("load_labor_cost_calculations"), json::array());

    std::set<std::string> ids;
    for (const char* name : {"first", "second", "third"}) {
        const json id = ok("save_labor_cost_calculation", {{"calculation", scenario(name)}});
        ASSERT_TRUE(id.is_string());
        EXPECT_EQ(id.get<std::string>().size(), 36u);
        EXPECT_NE(id, "x");
        ids.insert(id.get<std::string>());
    }
    EXPECT_EQ(ids.size(), 3u);

    const json loaded = ok("load_labor_cost_calculations");
    ASSERT_EQ(loaded.size(), 3u);
    EXPECT_EQ(loaded[0]["name"], "third");
    EXPECT_EQ(loaded[2]["name"], "first");
    const json& c = loaded[0];
    EXPECT_TRUE(ids.contains(c["id"].get<std::string>()));
    EXPECT_TRUE(c["created_at"].get<std::string>().ends_with("+00:00"));
    // Stored exactly as sent; the absent and null optional figures come back null.
    json sent = scenario("third");
    sent["id"] = c["id"];
    sent["created_at"] = c["created_at"];
    sent["annual_salary"] = nullptr;
    EXPECT_EQ(c, sent);

    const auto raw = call("load_labor_cost_calculations");
    ASSERT_TRUE(raw.has_value());
    EXPECT_NE(raw->find(R"("hourly_rate":32.5,"weekly_pay":null,"annual_salary":null,"hours_per_week":38.0,)"),
              std::string::npos);
}

TEST_F(LaborCostCalculationsTest, RefusedAndDeleted) {
    json no_name = scenario("n");
    no_name.erase("name");
    EXPECT_EQ(err("save_labor_cost_calculation", {{"calculation", no_name}}),
              "invalid args `calculation` for command `save_labor_cost_calculation`: missing field `name`");
    json no_id = scenario("n");
    no_id.erase("id");
    EXPECT_EQ(err("save_labor_cost_calculation", {{"calculation", no_id}}),
              "invalid args `calculation` for command `save_labor_cost_calculation`: missing field `id`");
    EXPECT_EQ(ok("load_labor_cost_calculations"), json::array());

    const json id = ok("save_labor_cost_calculation", {{"calculation", scenario("kept")}});
    const json gone = ok("save_labor_cost_calculation", {{"calculation", scenario("gone")}});
    EXPECT_EQ(ok("delete_labor_cost_calculation", {{"id", gone}}), nullptr);
    EXPECT_EQ(ok("delete_labor_cost_calculation", {{"id", gone}}), nullptr);
    const json left = ok("load_labor_cost_calculations");
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0]["id"], id);

    // A row the reader cannot convert fails the whole list with the database's text.
    sql("UPDATE labor_cost_calculations SET num_employees = 'three'");
    EXPECT_EQ(err("load_labor_cost_calculations"), "Invalid column type Text at index: 3, name: num_employees");
}

}  // namespace
}  // namespace vantrel::workforce_test
