// The text the owner types has the length a person writes: every command that stores a name, a
// title or a note takes it up to its limit and refuses one character more, with one text, before
// anything is stored. Characters are counted, not bytes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "compliance_test_support.hpp"
#include "database_test_support.hpp"

namespace vantrel {
namespace {

using compliancetest::InvokeSession;
using nlohmann::json;

constexpr const char* kNoon = "2025-03-01T12:00:00Z";

std::string chars(std::size_t n, const std::string& one = "a") {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out += one;
    return out;
}

struct Case {
    const char* command;
    // The arguments, with "@" where the text under test goes; "#business", "#employee", "#run" and
    // "#doc" stand for the ids of rows made first.
    const char* args;
    std::size_t limit;
    const char* refusal;  // the whole rejection of one character past the limit
    const char* listed;   // the command that lists what is stored, to see that nothing was
};

std::string filled(std::string args, const std::string& text, const json& ids) {
    for (const char* key : {"#business", "#employee", "#run", "#doc", "#vendor", "#account"}) {
        const auto at = args.find(key);
        if (at != std::string::npos) args.replace(at, std::string(key).size(), ids[key].get<std::string>());
    }
    const auto at = args.find('@');
    args.replace(at, 1, text);
    return args;
}

TEST(TextLimitsInvoke, EachOwnerTypedTextTakesItsLimitAndRefusesOneMore) {
    const std::vector<Case> cases = {
        {"create_business", R"({"name":"@"})", 200,
         "invalid args `name` for command `create_business`: Invalid name: must be at most 200 characters", nullptr},
        {"update_business", R"({"id":"#business","businessType":"@"})", 200,
         "invalid args `businessType` for command `update_business`: Invalid businessType: must be at most 200 characters",
         nullptr},
        {"create_customer", R"({"name":"@"})", 200,
         "invalid args `name` for command `create_customer`: Invalid name: must be at most 200 characters",
         "get_customers"},
        {"create_customer", R"({"name":"Ana","company":"@"})", 200,
         "invalid args `company` for command `create_customer`: Invalid company: must be at most 200 characters",
         "get_customers"},
        {"create_transaction", R"({"date":"2025-01-02","transactionType":"income","amount":5,"description":"@"})", 5000,
         "invalid args `description` for command `create_transaction`: Invalid description: must be at most 5000 characters",
         "get_transactions"},
        {"create_vendor", R"({"input":{"vendor_name":"@"}})", 200,
         "invalid args `input` for command `create_vendor`: Invalid vendor_name: must be at most 200 characters",
         "get_vendors"},
        {"create_vendor", R"({"input":["Acme",null,null,null,"@",null]})", 5000,
         "invalid args `input` for command `create_vendor`: Invalid address: must be at most 5000 characters",
         "get_vendors"},
        {"update_vendor", R"({"input":{"id":"#vendor","email":"@"}})", 200,
         "invalid args `input` for command `update_vendor`: Invalid email: must be at most 200 characters", nullptr},
        {"create_bank_account", R"({"input":{"account_name":"@"}})", 200,
         "invalid args `input` for command `create_bank_account`: Invalid account_name: must be at most 200 characters",
         "get_bank_accounts"},
        {"update_bank_account", R"({"input":{"id":"#account","bank_name":"@"}})", 200,
         "invalid args `input` for command `update_bank_account`: Invalid bank_name: must be at most 200 characters",
         nullptr},
        {"create_employee", R"({"input":{"first_name":"@","last_name":"Nguyen"}})", 200,
         "invalid args `input` for command `create_employee`: Invalid first_name: must be at most 200 characters",
         "get_employees"},
        {"update_employee", R"({"input":{"id":"#employee","position":"@"}})", 200,
         "invalid args `input` for command `update_employee`: Invalid position: must be at most 200 characters", nullptr},
        {"create_payroll_line_item",
         R"({"input":{"payroll_run_id":"#run","employee_id":"#employee","gross_wages":100,"tax_withheld":10,)"
         R"("super_contribution":11,"other_deductions":0,"net_pay":90,"notes":"@"}})",
         5000,
         "invalid args `input` for command `create_payroll_line_item`: Invalid notes: must be at most 5000 characters",
         nullptr},
        {"create_compliance_document", R"({"input":{"user_id":"#business","name":"@","category":"staff"}})", 200,
         "invalid args `input` for command `create_compliance_document`: Invalid name: must be at most 200 characters",
         "get_all_compliance_documents"},
        {"create_compliance_document",
         R"({"input":{"user_id":"#business","name":"RSA","category":"staff","notes":"@"}})", 5000,
         "invalid args `input` for command `create_compliance_document`: Invalid notes: must be at most 5000 characters",
         "get_all_compliance_documents"},
        {"update_compliance_document", R"({"input":{"id":"#doc","holder_name":"@"}})", 200,
         "invalid args `input` for command `update_compliance_document`: Invalid holder_name: must be at most 200 "
         "characters",
         nullptr},
        {"create_custom_compliance_category", R"({"category":"staff","subcategory":"@"})", 200,
         "invalid args `subcategory` for command `create_custom_compliance_category`: Invalid subcategory: must be at "
         "most 200 characters",
         nullptr},
        {"create_data_source", R"({"sourceType":"csv","name":"@"})", 200,
         "invalid args `name` for command `create_data_source`: Invalid name: must be at most 200 characters",
         "get_data_sources"},
    };

    dbtest::TempDir home;
    InvokeSession s(home.path(), kNoon);
    json ids;
    ids["#business"] = s.ok("create_business", R"({"name":"Harbour Cafe"})")["id"];
    ids["#employee"] = s.ok("create_employee", R"({"input":{"first_name":"Mia","last_name":"Chen"}})")["id"];
    ids["#run"] = s.ok("create_payroll_run",
                       R"({"input":{"pay_period_start":"2025-02-01","pay_period_end":"2025-02-14","payment_date":"2025-02-15"}})")["id"];
    ids["#vendor"] = s.ok("create_vendor", R"({"input":{"vendor_name":"Bean Co"}})")["id"];
    ids["#account"] = s.ok("create_bank_account", R"({"input":{"account_name":"Everyday"}})")["id"];
    ids["#doc"] = s.ok("create_compliance_document",
                       json{{"input", {{"user_id", ids["#business"]}, {"name", "Food Licence"}, {"category", "business"}}}}
                           .dump())["id"];

    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + c.args);
        const std::size_t before = c.listed ? s.ok(c.listed).size() : 0;
        // One past the limit: refused, and nothing more is stored.
        const json past = s.call(c.command, filled(c.args, chars(c.limit + 1), ids));
        EXPECT_EQ(past["ok"], false);
        EXPECT_EQ(past["error"], c.refusal);
        if (c.listed) {
            EXPECT_EQ(s.ok(c.listed).size(), before);
        }
        // At the limit, written in characters of three bytes each: taken.
        const json at = s.call(c.command, filled(c.args, chars(c.limit, "\u20ac"), ids));
        EXPECT_EQ(at["ok"], true) << at.dump().substr(0, 300);
    }
}

// What the owner cannot type past is what the page is told: the limits of every field of the
// document dialog, and a value left out or null is no text to count.
TEST(TextLimitsInvoke, AbsentAndNullTextsAreNotCounted) {
    dbtest::TempDir home;
    InvokeSession s(home.path(), kNoon);
    const std::string business = s.ok("create_business", R"({"name":"Harbour Cafe"})")["id"];
    const json doc = s.ok("create_compliance_document",
                          json{{"input",
                                {{"user_id", business}, {"name", chars(200)}, {"category", "staff"},
                                 {"subcategory", nullptr}, {"notes", chars(5000)}, {"reminder_days", nullptr}}}}
                              .dump());
    EXPECT_EQ(doc["name"].get<std::string>().size(), 200u);
    EXPECT_EQ(doc["notes"].get<std::string>().size(), 5000u);
    EXPECT_EQ(doc["reminder_days"], "90,30,14,7");
    const json renamed = s.ok("update_compliance_document",
                              json{{"input", {{"id", doc["id"]}, {"name", "First Aid - Mia Chen"}, {"notes", nullptr}}}}.dump());
    EXPECT_EQ(renamed["name"], "First Aid - Mia Chen");
    EXPECT_EQ(renamed["notes"].get<std::string>().size(), 5000u);
}

}  // namespace
}  // namespace vantrel
