#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "ipc/args.hpp"
#include "ipc/record.hpp"
#include "records/business_records.hpp"
#include "records/chat_records.hpp"
#include "records/compliance.hpp"
#include "records/workforce.hpp"

namespace vantrel {
namespace {

using ipc::Args;
// The bytes of a file, absent or null for none, as `fileData` is read.
using FileData = std::optional<std::vector<std::uint8_t>>;

Args parse(std::string_view json) {
    auto args = Args::parse(json);
    EXPECT_TRUE(args.has_value()) << json;
    return std::move(*args);
}

// "ok", or the reader's failure reason for `value_json` read as a T.
template <class T>
std::string reason(std::string_view value_json) {
    const Args args = parse("{\"v\":" + std::string(value_json) + "}");
    T out{};
    auto r = ipc::decode_json(*args.find("v"), out);
    return r ? "ok" : r.error();
}

template <class T>
T decoded(std::string_view value_json) {
    const Args args = parse("{\"v\":" + std::string(value_json) + "}");
    T out{};
    auto r = ipc::decode_json(*args.find("v"), out);
    EXPECT_TRUE(r.has_value()) << value_json << " -> " << (r ? "" : r.error());
    return out;
}

struct Case {
    const char* json;
    const char* expected;  // "ok" or the failure reason
};

template <class T>
void check_table(const std::vector<Case>& cases) {
    for (const auto& c : cases) EXPECT_EQ(reason<T>(c.json), c.expected) << c.json;
}

// ---- the general rules, on the records the rules name -----------------------

TEST(IpcInputDecoding, FindingTheArgument) {
    // Missing key, null, wrong kinds, raw bytes: each wrapped in the invalid-args frame.
    const auto missing = ipc::read_arg<CreateVendorInput>(parse("{}"), "create_vendor", "input");
    EXPECT_EQ(missing.error(),
              "invalid args `input` for command `create_vendor`: command create_vendor missing required key input");
    EXPECT_EQ(ipc::read_arg<CreateVendorInput>(parse(R"({"input":null})"), "create_vendor", "input").error(),
              "invalid args `input` for command `create_vendor`: invalid type: null, expected struct CreateVendorInput");
    EXPECT_EQ(ipc::read_arg<CreateVendorInput>(parse(R"({"input":"Acme \"Ltd\""})"), "create_vendor", "input").error(),
              "invalid args `input` for command `create_vendor`: invalid type: string \"Acme \\\"Ltd\\\"\", expected "
              "struct CreateVendorInput");
    EXPECT_EQ(ipc::read_arg<CreateVendorInput>(parse("[1,2]"), "create_vendor", "input").error(),
              "invalid args `input` for command `create_vendor`: command create_vendor missing required key input");
    EXPECT_EQ(ipc::read_arg<CreateVendorInput>(Args::bytes_payload(), "create_vendor", "input").error(),
              "invalid args `input` for command `create_vendor`: command create_vendor expected a value for key "
              "input but the IPC call used a bytes payload");
    // Snake-case argument keys are not camelCase keys.
    EXPECT_EQ(ipc::read_arg<LaborCostCalculation>(parse(R"({"Calculation":{}})"), "save_labor_cost_calculation", "calculation").error(),
              "invalid args `calculation` for command `save_labor_cost_calculation`: command "
              "save_labor_cost_calculation missing required key calculation");
}

TEST(IpcInputDecoding, ValueNamesAndExpectedTexts) {
    check_table<CreateComplianceDocumentInput>({
        {"{}", "missing field `user_id`"},
        {R"({"user_id":7,"name":null})", "invalid type: null, expected a string"},  // name sorts first
        {R"({"user_id":"u","name":5,"category":"c"})", "invalid type: integer `5`, expected a string"},
        {R"({"user_id":"u","name":true,"category":"c"})", "invalid type: boolean `true`, expected a string"},
        {R"({"user_id":"u","name":2.5,"category":"c"})", "invalid type: floating point `2.5`, expected a string"},
        {R"({"user_id":"u","name":3.0,"category":"c"})", "invalid type: floating point `3.0`, expected a string"},
        {R"({"user_id":"u","name":1e21,"category":"c"})", "invalid type: floating point `1e+21`, expected a string"},
        {R"({"user_id":"u","name":-4,"category":"c"})", "invalid type: integer `-4`, expected a string"},
        {R"({"user_id":"u","name":[],"category":"c"})", "invalid type: sequence, expected a string"},
        {R"({"user_id":"u","name":{},"category":"c"})", "invalid type: map, expected a string"},
        {R"({"userId":"u","name":"n","category":"c"})", "missing field `user_id`"},
        {R"({"user_id":"u","name":"n","category":"c","fileName":"x","extra":{"a":[1]}})", "ok"},
        {"[1,2,3]", "invalid type: integer `1`, expected a string"},
        {R"(["u","n","c"])", "invalid length 3, expected struct CreateComplianceDocumentInput with 13 elements"},
        {"[]", "invalid length 0, expected struct CreateComplianceDocumentInput with 13 elements"},
        {R"(["u","n","c",null,null,null,null,null,null,null,null,null,null])", "ok"},
        {R"(["u","n","c",null,null,null,null,null,null,null,null,null,null,{}])",
         "invalid length 14, expected fewer elements in array"},
        {"5", "invalid type: integer `5`, expected struct CreateComplianceDocumentInput"},
        {"true", "invalid type: boolean `true`, expected struct CreateComplianceDocumentInput"},
    });
    // Control characters in a string value are named backslash-escaped.
    EXPECT_EQ(reason<CreateVendorInput>(R"("a\tb\n\u0001")"),
              "invalid type: string \"a\\tb\\n\\u{1}\", expected struct CreateVendorInput");
}

TEST(IpcInputDecoding, OptionalEmptyAndConversions) {
    const auto doc = decoded<CreateComplianceDocumentInput>(
        R"({"user_id":"","name":"n","category":"c","reminder_days":"","notes":null})");
    EXPECT_EQ(doc.user_id, "");
    EXPECT_EQ(doc.reminder_days, std::optional<std::string>(""));
    EXPECT_FALSE(doc.notes.has_value());
    EXPECT_FALSE(doc.file_name.has_value());

    const auto upd = decoded<UpdateComplianceDocumentInput>(R"({"id":"d1","subcategory":null})");
    EXPECT_EQ(upd.id, "d1");
    EXPECT_FALSE(upd.subcategory.has_value());
    EXPECT_EQ(reason<UpdateComplianceDocumentInput>(R"(["d",null,null,null,null,null,null,null,null,null])"),
              "invalid length 10, expected struct UpdateComplianceDocumentInput with 11 elements");
}

// ---- chat message lists --------------------------------------------------------

TEST(IpcInputDecoding, ChatMessageLists) {
    using List = std::vector<ChatMessage>;
    check_table<List>({
        {"[]", "ok"},
        {"{}", "invalid type: map, expected a sequence"},
        {"null", "invalid type: null, expected a sequence"},
        {R"("hi")", "invalid type: string \"hi\", expected a sequence"},
        {R"([{"role":"user"}])", "missing field `content`"},
        {R"([{}])", "missing field `role`"},
        {R"([{"content":5,"role":null}])", "invalid type: integer `5`, expected a string"},
        {R"([{"role":"user","content":"x","id":9}])", "ok"},
        {R"([["user","hello"]])", "ok"},
        {R"([["user"]])", "invalid length 1, expected struct ChatMessage with 2 elements"},
        {R"([{"role":"user","content":"ok"},7])", "invalid type: integer `7`, expected struct ChatMessage"},
    });
    EXPECT_EQ(reason<std::vector<DorroMessage>>("[null]"), "invalid type: null, expected struct DorroMessage");

    const auto list = decoded<List>(R"([["user","hello"],{"content":"","role":"system"}])");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].role, "user");
    EXPECT_EQ(list[0].content, "hello");
    EXPECT_EQ(list[1].role, "system");
    EXPECT_EQ(list[1].content, "");

    EXPECT_EQ(ipc::read_arg<std::vector<DorroMessage>>(parse(R"({"messages":{},"mode":5})"), "dorro_chat", "messages").error(),
              "invalid args `messages` for command `dorro_chat`: invalid type: map, expected a sequence");
}

TEST(IpcInputDecoding, FileData) {
    const auto read = [](std::string_view json) { return ipc::read_arg<FileData>(parse(json), "create_compliance_document", "fileData"); };
    EXPECT_FALSE(read("{}")->has_value());
    EXPECT_FALSE(read(R"({"fileData":null})")->has_value());
    EXPECT_EQ(read(R"({"fileData":[0,255,7]})")->value(), (std::vector<std::uint8_t>{0, 255, 7}));
    const std::string frame = "invalid args `fileData` for command `create_compliance_document`: ";
    EXPECT_EQ(read(R"({"fileData":"abc"})").error(), frame + "invalid type: string \"abc\", expected a sequence");
    EXPECT_EQ(read(R"({"fileData":[1,256]})").error(), frame + "invalid value: integer `256`, expected u8");
    EXPECT_EQ(read(R"({"fileData":[-1]})").error(), frame + "invalid value: integer `-1`, expected u8");
    EXPECT_EQ(read(R"({"fileData":[1.5]})").error(), frame + "invalid type: floating point `1.5`, expected u8");
    EXPECT_EQ(read(R"({"fileData":["1"]})").error(), frame + "invalid type: string \"1\", expected u8");
}

// A file's bytes under a bound are read aside by a scan; whatever the array holds, the answer is
// the one the JSON reader and the byte-list decoder give without the bound.
TEST(IpcInputDecoding, FileDataReadAsideAnswersAsTheDecoderDoes) {
    const std::vector<ipc::ByteArrayBound> bound = {{"fileData", 4}};
    const auto both = [&](const std::string& json) {
        auto plain = Args::parse(json);
        auto aside = Args::parse(json, bound);
        EXPECT_EQ(plain.has_value(), aside.has_value()) << json;
        if (!plain || !aside) return std::pair(plain ? "" : plain.error(), aside ? "" : aside.error());
        auto a = ipc::read_arg<FileData>(*plain, "c", "fileData");
        auto b = ipc::read_arg<FileData>(*aside, "c", "fileData");
        auto text = [](const auto& r) {
            if (!r) return r.error();
            if (!r->has_value()) return std::string("none");
            std::string out;
            for (auto byte : **r) out += std::to_string(byte) + " ";
            return out;
        };
        return std::pair(text(a), text(b));
    };
    for (const std::string value :
         {"[]", "[ ]", "[0,255,7]", " [ 1 , 2\n,3\t] ", "[-0, 0.0]", "[1,256]", "[300]", "[-1]", "[1.5]", "[1e2]",
          "[\"1\"]", "[null]", "[true]", "[[1]]", "[{}]", "[1,\"x\",-1]", "[01]", "[1,,2]", "[1 2]", "[1,]", "[,1]",
          "[1", "[1,tru]", "[\"a]", "null", "\"abc\"", "{}", "7"}) {
        for (const std::string& json :
             {"{\"fileData\":" + value + "}", "{\"x\":[1,2],\"fileData\":" + value + ",\"y\":\"]\"}",
              "{\"fileData\":[9],\"fileData\":" + value + "}", "[" + value + "]", "{\"fileData\":" + value + "} x"}) {
            const auto [plain, aside] = both(json);
            EXPECT_EQ(aside, plain) << json;
        }
    }
}

TEST(IpcInputDecoding, FileDataBeyondItsBoundIsCountedNotKept) {
    // Elements past the bound are checked and counted; one more than the bound is kept, so the
    // command sees that the file is too large.
    std::string json = R"({"fileData":[)";
    for (int i = 0; i < 1000; ++i) {
        if (i) json += ',';
        json += std::to_string(i % 256);
    }
    auto args = Args::parse(json + "]}", std::vector<ipc::ByteArrayBound>{{"fileData", 10}});
    ASSERT_TRUE(args);
    const auto* bytes = args->byte_array("fileData");
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(bytes->count, 1000u);
    EXPECT_EQ(bytes->bytes.size(), 11u);
    EXPECT_EQ(args->find("fileData")->size(), 0u);  // the tree never held them
    // The first element that is no byte decides, however far along it stands.
    auto late = Args::parse(json + ",256,-1]}", std::vector<ipc::ByteArrayBound>{{"fileData", 10}});
    ASSERT_TRUE(late);
    EXPECT_EQ(ipc::read_arg<std::vector<std::uint8_t>>(*late, "c", "fileData").error(),
              "invalid args `fileData` for command `c`: invalid value: integer `256`, expected u8");
}

// The envelope reader checks long arrays of small numbers with a scan instead of building them;
// what it accepts and the arguments it hands on are the same.
TEST(IpcEnvelope, LongNumberArraysReadTheSame) {
    std::string bytes;
    for (int i = 0; i < 3000; ++i) {
        if (i) bytes += ',';
        bytes += std::to_string(i % 256);
    }
    for (const std::string tail : {"", ",01", ",1e5", ",-1", ",1.5", ",256", ",1000", " ,\n2", ",", ",x", ",\"s\""}) {
        for (const std::string& text :
             {R"({"cmd":"c","args":{"fileData":[)" + bytes + tail + "]}}",
              R"({"args":{"a":"[1,2]","fileData":[)" + bytes + tail + R"(],"b":[[)" + bytes + R"(]]},"cmd":"c"})",
              R"({"cmd":"c","args":{"fileData":[)" + bytes + tail + "]}} trailing",
              R"({"cmd":"c","args":{"fileData":[)" + bytes + tail + "]}"}) {
            const auto got = ipc::parse_call_envelope(text, true);
            const nlohmann::json whole = nlohmann::json::parse(text, nullptr, false);
            ASSERT_EQ(got.has_value(), !whole.is_discarded()) << text.substr(text.size() - 40);
            if (got) {
                EXPECT_EQ(got->cmd, "c");
                EXPECT_EQ(nlohmann::json::parse(got->args_json), whole["args"]);
            }
        }
    }
}

// ---- employees -------------------------------------------------------------------

TEST(IpcInputDecoding, EmployeeInputs) {
    check_table<CreateEmployeeInput>({
        {"{}", "missing field `first_name`"},
        {R"({"first_name":"A"})", "missing field `last_name`"},
        {R"({"first_name":"","last_name":""})", "ok"},
        {R"({"first_name":null,"last_name":"B"})", "invalid type: null, expected a string"},
        {R"({"first_name":"A","last_name":"B","pay_rate":"25.50"})",
         "invalid type: string \"25.50\", expected f64"},
        {R"({"first_name":"A","last_name":"B","pay_rate":null})", "ok"},
        {R"({"pay_rate":"x","email":5,"first_name":"A","last_name":"B"})",
         "invalid type: integer `5`, expected a string"},
        {R"({"email":5})", "invalid type: integer `5`, expected a string"},
        {R"({"first_name":"A","last_name":"B","id":1,"end_date":[],"status":{}})", "ok"},
        {R"([null,"A","B",null,null,null,null,null,null,null,null,null,null,null])", "ok"},
        {R"([null,"A","B",null,null,null,null,null,null,null,null,null,null])",
         "invalid length 13, expected struct CreateEmployeeInput with 14 elements"},
        {R"([null,"A","B",null,null,null,null,null,null,null,null,null,null,null,null])",
         "invalid length 15, expected fewer elements in array"},
        {"[]", "invalid length 0, expected struct CreateEmployeeInput with 14 elements"},
        {R"([null,null,"B",null,null,null,null,null,null,null,null,null,null,null])",
         "invalid type: null, expected a string"},
        {R"("Ann")", "invalid type: string \"Ann\", expected struct CreateEmployeeInput"},
    });
    EXPECT_EQ(decoded<CreateEmployeeInput>(R"({"first_name":"A","last_name":"B","pay_rate":25})").pay_rate, 25.0);

    check_table<UpdateEmployeeInput>({
        {R"({"id":"e1"})", "ok"},
        {R"({"email":"x"})", "missing field `id`"},
        {R"({"id":7})", "invalid type: integer `7`, expected a string"},
        {"null", "invalid type: null, expected struct UpdateEmployeeInput"},
    });
    const auto upd = decoded<UpdateEmployeeInput>(R"({"id":"e1","email":null})");
    EXPECT_FALSE(upd.email.has_value());
    EXPECT_FALSE(upd.first_name.has_value());
    EXPECT_EQ(ipc::read_arg<UpdateEmployeeInput>(parse(R"({"input":{"id":7}})"), "update_employee", "input").error(),
              "invalid args `input` for command `update_employee`: invalid type: integer `7`, expected a string");
}

// ---- payroll ---------------------------------------------------------------------

TEST(IpcInputDecoding, PayrollInputs) {
    check_table<CreatePayrollRunInput>({
        {"{}", "missing field `pay_period_start`"},
        {R"({"pay_period_start":"a","pay_period_end":"b"})", "missing field `payment_date`"},
        {R"({"pay_period_start":"2024-02-01","pay_period_end":"2024-01-01","payment_date":"soon"})", "ok"},
        {R"(["a","b","c"])", "ok"},
        {R"(["a","b"])", "invalid length 2, expected struct CreatePayrollRunInput with 3 elements"},
        {"null", "invalid type: null, expected struct CreatePayrollRunInput"},
    });
    check_table<CreatePayrollLineItemInput>({
        {R"({"payroll_run_id":"r","employee_id":"e"})", "missing field `gross_wages`"},
        {R"({"payroll_run_id":"r","employee_id":"e","gross_wages":1,"tax_withheld":0,"super_contribution":1,"other_deductions":0})",
         "missing field `net_pay`"},
        {R"({"payroll_run_id":"r","employee_id":"e","gross_wages":null})", "invalid type: null, expected f64"},
        {R"({"payroll_run_id":"r","employee_id":"e","hours_worked":null,"gross_wages":1,"tax_withheld":0,"super_contribution":1,"other_deductions":0,"net_pay":-3.5})",
         "ok"},
        {R"({"payroll_run_id":"r","employee_id":"e","gross_wages":"100"})",
         "invalid type: string \"100\", expected f64"},
        {R"({"notes":5,"net_pay":"x"})", "invalid type: string \"x\", expected f64"},
        {R"({"notes":5,"payroll_run_id":"r","employee_id":"e"})", "invalid type: integer `5`, expected a string"},
        {R"(["r","e",null,null,null,1,2,3,4,5,null])", "ok"},
        {R"(["r","e",null,null,null,1,2,3,4,5])",
         "invalid length 10, expected struct CreatePayrollLineItemInput with 11 elements"},
        {R"(["r","e",null,null,null,1,2,3,4,5,null,null])", "invalid length 12, expected fewer elements in array"},
    });
    const auto item = decoded<CreatePayrollLineItemInput>(R"(["r","e",null,7.5,null,1000,0,95.5,-2,902,null])");
    EXPECT_EQ(item.tax_withheld, 0.0);
    EXPECT_EQ(item.regular_hours, 7.5);
    EXPECT_EQ(item.other_deductions, -2.0);
    EXPECT_FALSE(item.hours_worked.has_value());
}

// ---- labour-cost calculation -------------------------------------------------------

std::string full_calculation(std::string_view replace_key = {}, std::string_view with = {}) {
    const std::vector<std::pair<std::string, std::string>> fields = {
        {"id", R"("")"}, {"name", R"("Scenario")"}, {"created_at", R"("")"}, {"num_employees", "3"},
        {"employment_pay_type", R"("hourly")"}, {"hourly_rate", "30.5"}, {"weekly_pay", "null"},
        {"annual_salary", "null"}, {"hours_per_week", "38"}, {"employment_type", R"("casual")"},
        {"state", R"("NSW")"}, {"industry", R"("Retail")"}, {"super_rate", "11.5"},
        {"workers_comp_rate", "1.2"}, {"payroll_tax_rate", "5.45"}, {"leave_loading_rate", "17.5"},
        {"uniforms_cost", "0"}, {"tools_cost", "0"}, {"vehicle_cost", "0"}, {"phone_cost", "0"},
        {"training_cost", "0"}, {"base_hourly", "30.5"}, {"true_hourly_cost", "40.1"},
        {"burden_percentage", "31.5"}, {"total_weekly_cost", "1523.8"}, {"total_monthly_cost", "6603.1"},
        {"total_annual_cost", "79237.6"}};
    std::string json = "{";
    for (const auto& [k, v] : fields) {
        if (k == replace_key && with.empty()) continue;  // leave the key out
        if (json.size() > 1) json += ',';
        json += '"' + k + "\":" + (k == replace_key ? std::string(with) : v);
    }
    return json + "}";
}

TEST(IpcInputDecoding, LaborCostCalculation) {
    using L = LaborCostCalculation;
    EXPECT_EQ(reason<L>(full_calculation()), "ok");
    EXPECT_EQ(reason<L>(full_calculation("hourly_rate", "")), "ok");
    EXPECT_EQ(reason<L>(full_calculation("uniforms_cost", "")), "missing field `uniforms_cost`");
    EXPECT_EQ(reason<L>(R"({"name":"x","total_weekly_cost":1})"), "missing field `id`");
    EXPECT_EQ(reason<L>(R"({"name":"x","state":4})"), "invalid type: integer `4`, expected a string");
    const std::vector<Case> num_employees = {
        {"3", "ok"},
        {"0", "ok"},
        {"-1", "ok"},
        {"2147483647", "ok"},
        {"-2147483648", "ok"},
        {"3.0", "invalid type: floating point `3.0`, expected i32"},
        {"3e0", "invalid type: floating point `3.0`, expected i32"},
        {"2147483648", "invalid value: integer `2147483648`, expected i32"},
        {"-2147483649", "invalid value: integer `-2147483649`, expected i32"},
        {"3000000000", "invalid value: integer `3000000000`, expected i32"},
        {R"("3")", "invalid type: string \"3\", expected i32"},
        {"null", "invalid type: null, expected i32"},
    };
    for (const auto& c : num_employees)
        EXPECT_EQ(reason<L>(full_calculation("num_employees", c.json)), c.expected) << c.json;
    EXPECT_EQ(reason<L>(full_calculation("hours_per_week", "null")), "invalid type: null, expected f64");
    EXPECT_EQ(reason<L>(full_calculation("updated_at", "")), "ok");

    const auto calc = decoded<L>(full_calculation("weekly_pay", "null"));
    EXPECT_EQ(calc.hours_per_week, 38.0);
    EXPECT_EQ(calc.num_employees, 3);
    EXPECT_EQ(calc.hourly_rate, 30.5);
    EXPECT_FALSE(calc.weekly_pay.has_value());

    std::string array = "[\"\",\"n\",\"\",3,\"hourly\",null,null,null";
    for (int i = 8; i < 27; ++i) array += (i == 9 || i == 10 || i == 11) ? ",\"t\"" : ",1";
    EXPECT_EQ(reason<L>(array + "]"), "ok");
    EXPECT_EQ(reason<L>(array + ",1]"), "invalid length 28, expected fewer elements in array");
    EXPECT_EQ(reason<L>(array.substr(0, array.rfind(',')) + "]"),
              "invalid length 26, expected struct LaborCostCalculation with 27 elements");
    EXPECT_EQ(reason<L>(R"(["","n","","3"])"), "invalid type: string \"3\", expected i32");
    EXPECT_EQ(ipc::read_arg<LaborCostCalculation>(parse(R"({"calculation":"x"})"), "save_labor_cost_calculation", "calculation").error(),
              "invalid args `calculation` for command `save_labor_cost_calculation`: invalid type: string \"x\", "
              "expected struct LaborCostCalculation");
}

// ---- bank accounts and vendors -----------------------------------------------------

TEST(IpcInputDecoding, BankAccountAndVendorInputs) {
    check_table<CreateBankAccountInput>({
        {R"({"account_name":"Main"})", "ok"},
        {"{}", "missing field `account_name`"},
        {R"({"account_name":null})", "invalid type: null, expected a string"},
        {R"({"account_name":"M","current_balance":"1500"})", "invalid type: string \"1500\", expected f64"},
        {R"({"account_name":"M","is_primary":1})", "invalid type: integer `1`, expected a boolean"},
        {R"({"account_name":"M","is_primary":"true"})", "invalid type: string \"true\", expected a boolean"},
        {R"({"account_name":"M","account_number_last4":"123456789"})", "ok"},
        {R"({"is_primary":"yes","account_name":5})", "invalid type: integer `5`, expected a string"},
        {R"({"is_primary":"yes"})", "invalid type: string \"yes\", expected a boolean"},
        {R"(["M",null,null,null,null,null,null])", "ok"},
        {R"(["M",null,null,null,null,null])", "invalid length 6, expected struct CreateBankAccountInput with 7 elements"},
        {R"(["M",null,null,null,null,null,null,null])", "invalid length 8, expected fewer elements in array"},
    });
    const auto account = decoded<CreateBankAccountInput>(R"({"account_name":"M","current_balance":1500,"is_primary":false})");
    EXPECT_EQ(account.current_balance, 1500.0);
    EXPECT_EQ(account.is_primary, std::optional<bool>(false));
    EXPECT_FALSE(account.currency.has_value());
    EXPECT_EQ(decoded<CreateBankAccountInput>(R"({"account_name":"M","current_balance":-20.5})").current_balance, -20.5);

    check_table<UpdateBankAccountInput>({
        {R"({"id":"b1","currency":"USD","source":5})", "ok"},
        {R"({"account_name":"x"})", "missing field `id`"},
        {R"({"id":7})", "invalid type: integer `7`, expected a string"},
        {R"({"id":"b","is_active":0})", "invalid type: integer `0`, expected a boolean"},
    });
    check_table<CreateVendorInput>({
        {R"({"vendor_name":""})", "ok"},
        {R"({"vendor_name":"V","id":"x","total_spend":9})", "ok"},
        {R"("Acme")", "invalid type: string \"Acme\", expected struct CreateVendorInput"},
    });
    check_table<UpdateVendorInput>({
        {R"({"id":"v","email":null})", "ok"},
        {R"(["v","n"])", "invalid length 2, expected struct UpdateVendorInput with 7 elements"},
        {R"(["v","n",null,5,null,null,null])", "invalid type: integer `5`, expected a string"},
    });
    const auto vendor = decoded<UpdateVendorInput>(R"({"id":"v","email":""})");
    EXPECT_EQ(vendor.email, std::optional<std::string>(""));
    EXPECT_FALSE(decoded<UpdateVendorInput>(R"({"id":"v","email":null})").email.has_value());
}

}  // namespace
}  // namespace vantrel

namespace vantrel {
namespace {

// A text field of an input is read up to its limit in characters (a code point of any width),
// in both forms; one more is refused with the field's name, and null or absent is no text.
TEST(IpcInputDecoding, TextLimits) {
    const auto text = [](std::size_t n, std::string_view one = "a") {
        std::string out = "\"";
        for (std::size_t i = 0; i < n; ++i) out += one;
        return out + "\"";
    };
    check_table<CreateVendorInput>({
        {("{\"vendor_name\":" + text(200) + "}").c_str(), "ok"},
        {("{\"vendor_name\":" + text(200, "\u00e9") + "}").c_str(), "ok"},
        {("{\"vendor_name\":" + text(200, "\U0001F600") + "}").c_str(), "ok"},
        {("{\"vendor_name\":" + text(201) + "}").c_str(), "Invalid vendor_name: must be at most 200 characters"},
        {("{\"vendor_name\":" + text(201, "\u00e9") + "}").c_str(), "Invalid vendor_name: must be at most 200 characters"},
        {("{\"vendor_name\":\"Acme\",\"address\":" + text(5000) + "}").c_str(), "ok"},
        {("{\"vendor_name\":\"Acme\",\"address\":" + text(5001) + "}").c_str(), "Invalid address: must be at most 5000 characters"},
        {("[\"Acme\",null," + text(201) + ",null,null,null]").c_str(), "Invalid email: must be at most 200 characters"},
        // The members are read in the byte order of their keys: the first over its limit answers.
        {("{\"vendor_name\":" + text(201) + ",\"email\":" + text(201) + "}").c_str(), "Invalid email: must be at most 200 characters"},
        {"{\"vendor_name\":\"Acme\",\"email\":null}", "ok"},
    });
    check_table<UpdateComplianceDocumentInput>({
        {("{\"id\":\"d\",\"notes\":" + text(5000) + "}").c_str(), "ok"},
        {("{\"id\":\"d\",\"notes\":" + text(5001) + "}").c_str(), "Invalid notes: must be at most 5000 characters"},
        {("{\"id\":\"d\",\"name\":" + text(201) + "}").c_str(), "Invalid name: must be at most 200 characters"},
    });
    check_table<CreateComplianceDocumentInput>({
        {("{\"user_id\":\"b\",\"name\":\"n\",\"category\":\"staff\",\"file_name\":" + text(200) + "}").c_str(), "ok"},
        {("{\"user_id\":\"b\",\"name\":\"n\",\"category\":\"staff\",\"file_name\":" + text(201) + "}").c_str(),
         "Invalid file_name: must be at most 200 characters"},
    });
    check_table<CreateEmployeeInput>({
        {("{\"first_name\":\"Mia\",\"last_name\":" + text(201) + "}").c_str(), "Invalid last_name: must be at most 200 characters"},
    });
    check_table<LaborCostCalculation>({
        {("{\"name\":" + text(201) + "}").c_str(), "Invalid name: must be at most 200 characters"},
    });
}

}  // namespace
}  // namespace vantrel
