// The JSON form of every record the page receives: keys in declaration order, `null` for an
// absent value, true/false for flags, compact, and the optional replies.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "deep_link.hpp"
#include "ipc/record.hpp"
#include "records/business_records.hpp"
#include "records/compliance.hpp"
#include "records/connections.hpp"
#include "records/chat_records.hpp"
#include "records/conversation_records.hpp"
#include "records/credentials.hpp"
#include "records/import_records.hpp"
#include "records/workforce.hpp"

namespace vantrel {
namespace {

using ipc::write_reply;

const std::string kT = "2024-05-01T09:30:00+00:00";

struct Golden {
    const char* record;
    std::string empty;     // a default record: every optional absent
    std::string expected;  // its golden text
};

void expect_goldens(const std::vector<Golden>& cases) {
    for (const auto& c : cases) EXPECT_EQ(c.empty, c.expected) << c.record;
}

TEST(RecordJson, BusinessRecordsWithNothingSet) {
    expect_goldens({
        {"Business", write_reply(Business{}),
         R"({"id":"","name":"","industry":null,"employees":null,"annual_revenue":null,"founded_date":null,)"
         R"("business_model":null,"country":null,"business_type":null,"fair_work_award":null,"created_at":"",)"
         R"("updated_at":""})"},
        {"Customer", write_reply(Customer{}),
         R"({"id":"","name":"","email":null,"phone":null,"company":null,"first_transaction_date":null,)"
         R"("last_transaction_date":null,"lifetime_value":0.0,"transaction_count":0,"status":"",)"
         R"("metadata_json":null,"created_at":"","updated_at":""})"},
        {"Vendor", write_reply(Vendor{}),
         R"({"id":"","vendor_name":"","vendor_type":null,"email":null,"phone":null,"address":null,)"
         R"("payment_terms":null,"default_account_code":null,"total_spend":0.0,"transaction_count":0,)"
         R"("outstanding_balance":0.0,"xero_contact_id":null,"source":"","created_at":"","updated_at":""})"},
        {"Transaction", write_reply(Transaction{}),
         R"({"id":"","date":"","type":"","category":null,"amount":0.0,"description":null,"customer_id":null,)"
         R"("job_id":null,"source_id":null,"metadata_json":null,"payment_status":null,"import_id":null,)"
         R"("created_at":""})"},
        {"BankAccount", write_reply(BankAccount{}),
         R"({"id":"","account_name":"","bank_name":null,"account_number_last4":null,"account_type":null,)"
         R"("currency":"","current_balance":0.0,"is_primary":false,"is_active":false,"xero_account_id":null,)"
         R"("source":"","created_at":"","updated_at":""})"},
        {"DataSource", write_reply(DataSource{}),
         R"({"id":"","source_type":"","name":"","status":"","last_sync":null,"config_json":null,)"
         R"("created_at":"","updated_at":""})"},
        {"HealthScore", write_reply(HealthScore{}),
         R"({"id":"","snapshot_date":"","dimension":"","score":0.0,"severity":"","detail_json":null,)"
         R"("created_at":""})"},
        {"KpiSnapshot", write_reply(KpiSnapshot{}),
         R"({"id":"","snapshot_date":"","period_type":"","kpi_name":"","kpi_value":0.0,"kpi_category":null,)"
         R"("metadata_json":null,"created_at":""})"},
    });
}

TEST(RecordJson, BusinessRecordsFull) {
    expect_goldens({
        {"Business",
         write_reply(Business{"b1", "Acme \"Plumbing\"", "construction", 12, 1500000.0, "2019-07-01", "b2b",
                              "AU", "company", "MA000020", kT, kT}),
         R"({"id":"b1","name":"Acme \"Plumbing\"","industry":"construction","employees":12,)"
         R"("annual_revenue":1500000.0,"founded_date":"2019-07-01","business_model":"b2b","country":"AU",)"
         R"("business_type":"company","fair_work_award":"MA000020","created_at":")" + kT +
             R"(","updated_at":")" + kT + R"("})"},
        {"Customer",
         write_reply(Customer{"c1", "Zoë\t\"Q\"\v", "z@example.com", "0400 000 000", "Zed Pty Ltd", "2024-01-02",
                              "2024-04-30", 0.1, 7, "active", R"({"tier":"gold"})", kT, kT}),
         R"({"id":"c1","name":"Zoë\t\"Q\"\u000b","email":"z@example.com","phone":"0400 000 000",)"
         R"("company":"Zed Pty Ltd","first_transaction_date":"2024-01-02","last_transaction_date":"2024-04-30",)"
         R"("lifetime_value":0.1,"transaction_count":7,"status":"active","metadata_json":"{\"tier\":\"gold\"}",)"
         R"("created_at":")" + kT + R"(","updated_at":")" + kT + R"("})"},
        {"Vendor",
         write_reply(Vendor{"v1", "Bunnings", "supplies", "ap@b.com", "1300", "1 Main St", "30 days", "400",
                            2500.5, 3, -12.25, "xc-1", "xero", kT, kT}),
         R"({"id":"v1","vendor_name":"Bunnings","vendor_type":"supplies","email":"ap@b.com","phone":"1300",)"
         R"("address":"1 Main St","payment_terms":"30 days","default_account_code":"400","total_spend":2500.5,)"
         R"("transaction_count":3,"outstanding_balance":-12.25,"xero_contact_id":"xc-1","source":"xero",)"
         R"("created_at":")" + kT + R"(","updated_at":")" + kT + R"("})"},
        {"Transaction",
         write_reply(Transaction{"t1", "2024-04-30", "income", "sales", 1500.0, "Invoice 7", "c1", "j1", "d1",
                                 "{}", "paid", "i1", kT}),
         R"({"id":"t1","date":"2024-04-30","type":"income","category":"sales","amount":1500.0,)"
         R"("description":"Invoice 7","customer_id":"c1","job_id":"j1","source_id":"d1","metadata_json":"{}",)"
         R"("payment_status":"paid","import_id":"i1","created_at":")" + kT + R"("})"},
        {"BankAccount",
         write_reply(BankAccount{"a1", "Everyday", "CBA", "4321", "transaction", "AUD", 1e17, true, false, "xa-1",
                                 "manual", kT, kT}),
         R"({"id":"a1","account_name":"Everyday","bank_name":"CBA","account_number_last4":"4321",)"
         R"("account_type":"transaction","currency":"AUD","current_balance":1e+17,"is_primary":true,)"
         R"("is_active":false,"xero_account_id":"xa-1","source":"manual","created_at":")" + kT +
             R"(","updated_at":")" + kT + R"("})"},
        {"DataSource",
         write_reply(DataSource{"d1", "csv", "Bank export", "active", kT, R"({"a":1})", kT, kT}),
         R"({"id":"d1","source_type":"csv","name":"Bank export","status":"active","last_sync":")" + kT +
             R"(","config_json":"{\"a\":1}","created_at":")" + kT + R"(","updated_at":")" + kT + R"("})"},
        {"HealthScore",
         write_reply(HealthScore{"h1", "2024-05-01", "cash_flow", 0.000001, "warning", "[]", kT}),
         R"({"id":"h1","snapshot_date":"2024-05-01","dimension":"cash_flow","score":1e-6,"severity":"warning",)"
         R"("detail_json":"[]","created_at":")" + kT + R"("})"},
        {"KpiSnapshot",
         write_reply(KpiSnapshot{"k1", "2024-05-01", "monthly", "revenue", 42.5, "finance", "{}", kT}),
         R"({"id":"k1","snapshot_date":"2024-05-01","period_type":"monthly","kpi_name":"revenue",)"
         R"("kpi_value":42.5,"kpi_category":"finance","metadata_json":"{}","created_at":")" + kT + R"("})"},
    });
}

TEST(RecordJson, WorkforceRecordsWithNothingSet) {
    expect_goldens({
        {"Employee", write_reply(Employee{}),
         R"({"id":"","employee_number":null,"first_name":"","last_name":"","email":null,"phone":null,)"
         R"("position":null,"department":null,"employment_type":null,"start_date":null,"end_date":null,)"
         R"("status":"","pay_rate":null,"pay_frequency":null,"pay_schedule":null,"tfn":null,"tax_scale":null,)"
         R"("super_fund_name":null,"super_member_number":null,"award_level":null,"casual_loading_rate":null,)"
         R"("xero_employee_id":null,"source":"","created_at":"","updated_at":""})"},
        {"PayrollRun", write_reply(PayrollRun{}),
         R"({"id":"","pay_period_start":"","pay_period_end":"","payment_date":"","status":"",)"
         R"("total_gross_wages":0.0,"total_tax_withheld":0.0,"total_super":0.0,"total_deductions":0.0,)"
         R"("total_net_pay":0.0,"xero_payrun_id":null,"source":"","created_at":"","updated_at":""})"},
        {"PayrollLineItem", write_reply(PayrollLineItem{}),
         R"({"id":"","payroll_run_id":"","employee_id":"","hours_worked":null,"regular_hours":null,)"
         R"("overtime_hours":null,"gross_wages":0.0,"tax_withheld":0.0,"super_contribution":0.0,)"
         R"("other_deductions":0.0,"net_pay":0.0,"notes":null,"created_at":""})"},
        {"LaborCostCalculation", write_reply(LaborCostCalculation{}),
         R"({"id":"","name":"","created_at":"","num_employees":0,"employment_pay_type":"","hourly_rate":null,)"
         R"("weekly_pay":null,"annual_salary":null,"hours_per_week":0.0,"employment_type":"","state":"",)"
         R"("industry":"","super_rate":0.0,"workers_comp_rate":0.0,"payroll_tax_rate":0.0,)"
         R"("leave_loading_rate":0.0,"uniforms_cost":0.0,"tools_cost":0.0,"vehicle_cost":0.0,"phone_cost":0.0,)"
         R"("training_cost":0.0,"base_hourly":0.0,"true_hourly_cost":0.0,"burden_percentage":0.0,)"
         R"("total_weekly_cost":0.0,"total_monthly_cost":0.0,"total_annual_cost":0.0})"},
        {"TrueCostBreakdown", write_reply(TrueCostBreakdown{}),
         R"({"employee_id":"","employee_name":"","base_hourly_rate":0.0,"employment_type":"",)"
         R"("superannuation_rate":0.0,"superannuation_per_hour":0.0,"workers_comp_rate":0.0,)"
         R"("workers_comp_per_hour":0.0,"payroll_tax_rate":0.0,"payroll_tax_per_hour":0.0,)"
         R"("payroll_tax_applies":false,"casual_loading_rate":0.0,"casual_loading_per_hour":0.0,)"
         R"("annual_leave_pct":0.0,"sick_leave_pct":0.0,"public_holiday_pct":0.0,"total_leave_per_hour":0.0,)"
         R"("payroll_processing_per_hour":0.0,"training_onboarding_per_hour":0.0,)"
         R"("uniform_equipment_per_hour":0.0,"total_true_cost_per_hour":0.0,"markup_percentage":0.0,)"
         R"("annual_cost":0.0})"},
        {"TrueCostSummary", write_reply(TrueCostSummary{}),
         R"({"employees":[],"total_annual_cost":0.0,"average_markup_pct":0.0,"business_state":"",)"
         R"("business_industry":"","not_costed":[]})"},
    });
}

TEST(RecordJson, WorkforceRecordsFull) {
    const Employee employee{"e1", "E-007", "Ann", "Lee", "ann@x.com", "0411", "Apprentice", "Field", "casual",
                            "2024-02-01", "2024-12-20", "active", 31.5, "weekly", "mon", "123456782", "2",
                            "AustralianSuper", "M-1", "L2", 0.25, "xe-1", "xero", kT, kT};
    TrueCostBreakdown breakdown{"e1", "Ann Lee", 30.0, "casual", 11.5, 3.45, 2.1, 0.63, 4.85, 0.0, false, 25.0,
                                7.5, 0.0, 0.0, 0.0, 0.0, 0.46, 0.58, 0.24, 42.86, 42.87, 89148.8};
    expect_goldens({
        {"Employee", write_reply(employee),
         R"({"id":"e1","employee_number":"E-007","first_name":"Ann","last_name":"Lee","email":"ann@x.com",)"
         R"("phone":"0411","position":"Apprentice","department":"Field","employment_type":"casual",)"
         R"("start_date":"2024-02-01","end_date":"2024-12-20","status":"active","pay_rate":31.5,)"
         R"("pay_frequency":"weekly","pay_schedule":"mon","tfn":"123456782","tax_scale":"2",)"
         R"("super_fund_name":"AustralianSuper","super_member_number":"M-1","award_level":"L2",)"
         R"("casual_loading_rate":0.25,"xero_employee_id":"xe-1","source":"xero","created_at":")" + kT +
             R"(","updated_at":")" + kT + R"("})"},
        {"PayrollRun",
         write_reply(PayrollRun{"p1", "2024-04-01", "2024-04-14", "2024-04-16", "draft", 4200.0, 800.0, 483.0, 0.0,
                                3400.0, "xp-1", "manual", kT, kT}),
         R"({"id":"p1","pay_period_start":"2024-04-01","pay_period_end":"2024-04-14",)"
         R"("payment_date":"2024-04-16","status":"draft","total_gross_wages":4200.0,"total_tax_withheld":800.0,)"
         R"("total_super":483.0,"total_deductions":0.0,"total_net_pay":3400.0,"xero_payrun_id":"xp-1",)"
         R"("source":"manual","created_at":")" + kT + R"(","updated_at":")" + kT + R"("})"},
        {"PayrollLineItem",
         write_reply(PayrollLineItem{"l1", "p1", "e1", 76.0, 72.0, 4.0, 2400.0, 400.0, 276.0, 10.0, 1990.0,
                                     "note", kT}),
         R"({"id":"l1","payroll_run_id":"p1","employee_id":"e1","hours_worked":76.0,"regular_hours":72.0,)"
         R"("overtime_hours":4.0,"gross_wages":2400.0,"tax_withheld":400.0,"super_contribution":276.0,)"
         R"("other_deductions":10.0,"net_pay":1990.0,"notes":"note","created_at":")" + kT + R"("})"},
        {"LaborCostCalculation",
         write_reply(LaborCostCalculation{"lc1", "Two casuals", kT, 2, "hourly", 30.0, 1140.0, 59280.0, 38.0,
                                          "casual", "NSW", "construction", 11.5, 2.1, 4.85, 17.5, 1.0, 2.0, 3.0,
                                          4.0, 5.0, 30.0, 42.86, 42.87, 1628.68, 7057.61, 84691.36}),
         R"({"id":"lc1","name":"Two casuals","created_at":")" + kT +
             R"(","num_employees":2,"employment_pay_type":"hourly","hourly_rate":30.0,"weekly_pay":1140.0,)"
             R"("annual_salary":59280.0,"hours_per_week":38.0,"employment_type":"casual","state":"NSW",)"
             R"("industry":"construction","super_rate":11.5,"workers_comp_rate":2.1,"payroll_tax_rate":4.85,)"
             R"("leave_loading_rate":17.5,"uniforms_cost":1.0,"tools_cost":2.0,"vehicle_cost":3.0,)"
             R"("phone_cost":4.0,"training_cost":5.0,"base_hourly":30.0,"true_hourly_cost":42.86,)"
             R"("burden_percentage":42.87,"total_weekly_cost":1628.68,"total_monthly_cost":7057.61,)"
             R"("total_annual_cost":84691.36})"},
        {"TrueCostSummary",
         write_reply(TrueCostSummary{{breakdown, breakdown}, 178297.6, 42.87, "NSW", "construction",
                                     {"Employee Bo Ng has no valid pay rate"}}),
         std::string(R"({"employees":[)") +
             R"({"employee_id":"e1","employee_name":"Ann Lee","base_hourly_rate":30.0,"employment_type":"casual",)"
             R"("superannuation_rate":11.5,"superannuation_per_hour":3.45,"workers_comp_rate":2.1,)"
             R"("workers_comp_per_hour":0.63,"payroll_tax_rate":4.85,"payroll_tax_per_hour":0.0,)"
             R"("payroll_tax_applies":false,"casual_loading_rate":25.0,"casual_loading_per_hour":7.5,)"
             R"("annual_leave_pct":0.0,"sick_leave_pct":0.0,"public_holiday_pct":0.0,"total_leave_per_hour":0.0,)"
             R"("payroll_processing_per_hour":0.46,"training_onboarding_per_hour":0.58,)"
             R"("uniform_equipment_per_hour":0.24,"total_true_cost_per_hour":42.86,"markup_percentage":42.87,)"
             R"("annual_cost":89148.8},)" +
             write_reply(breakdown) +
             R"(],"total_annual_cost":178297.6,"average_markup_pct":42.87,"business_state":"NSW",)"
             R"("business_industry":"construction","not_costed":["Employee Bo Ng has no valid pay rate"]})"},
    });
}

TEST(RecordJson, ImportComplianceConversationAndConnectionRecordsWithNothingSet) {
    expect_goldens({
        {"ImportRecord", write_reply(ImportRecord{}),
         R"({"id":"","filename":"","upload_date":"","row_count":0,"column_names":[]})"},
        {"ImportPreview", write_reply(ImportPreview{}),
         R"({"id":"","filename":"","upload_date":"","row_count":0,"column_names":[],"sample_rows":[],)"
         R"("normalized":false,"date_columns":[],"sheet":null,"other_sheets_with_rows":0})"},
        {"ImportResult", write_reply(ImportResult{}),
         R"({"transactions_created":0,"customers_created":0,"import_id":"","undated_rows":0,"duplicate_rows":0,)"
         R"("undated_examples":[],"no_amount_rows":0,"no_amount_examples":[],"multiple_amount_rows":0,)"
         R"("undated_example_rows":[],"no_amount_example_rows":[],"multiple_amount_example_rows":[],)"
         R"("zero_amount_columns":[],"failed_payment_rows":0,"failed_payment_example_rows":[],"zero_amount_rows":0,)"
         R"("zero_amount_example_rows":[],"document_line_rows":0,"document_line_example_rows":[],)"
         R"("document_column":null,"figure_column":null,"figure_rows":0,"no_money_rows":0,)"
         R"("no_money_example_rows":[],"no_money_column":null,"refunded_rows":0,"refunded_example_rows":[],)"
         R"("refund_column":null,"date_order":null})"},
        {"ColumnDetection", write_reply(ColumnDetection{}),
         R"({"column_name":"","detected_role":"","confidence":0.0,"sample_values":[],"sample_dates":[],)"
         R"("remembered":false})"},
        {"ComplianceDocument", write_reply(ComplianceDocument{}),
         R"({"id":"","user_id":"","name":"","category":"","subcategory":null,"issuing_authority":null,)"
         R"("document_number":null,"holder_name":null,"issue_date":null,"expiry_date":null,"status":"",)"
         R"("file_path":null,"file_name":null,"file_size":null,"file_type":null,"notes":null,)"
         R"("reminder_days":null,"created_at":"","updated_at":""})"},
        {"ComplianceCategory", write_reply(ComplianceCategory{}),
         R"({"id":"","category":"","subcategory":"","industry":null,"description":null,)"
         R"("typical_validity_months":null,"is_custom":false,"created_at":""})"},
        {"ComplianceDashboardStats", write_reply(ComplianceDashboardStats{}),
         R"({"total_documents":0,"expiring_soon":0,"expiring_very_soon":0,"expired":0,"compliance_score":0.0})"},
        {"Conversation", write_reply(Conversation{}),
         R"({"id":"","worker_id":null,"title":null,"created_at":"","updated_at":""})"},
        {"Message", write_reply(Message{}),
         R"({"id":"","conversation_id":"","role":"","content":"","metadata_json":null,"created_at":""})"},
        {"DorroHistoryEntry", write_reply(DorroHistoryEntry{}), R"({"role":"","content":""})"},
        {"AuthUrlResponse", write_reply(AuthUrlResponse{}), R"({"auth_url":""})"},
        {"XeroConnectionInfo", write_reply(XeroConnectionInfo{}),
         R"({"tenant_id":"","tenant_name":"","organization_id":null})"},
        {"QboConnectionInfo", write_reply(QboConnectionInfo{}), R"({"realm_id":"","company_name":""})"},
        {"QboSyncResult", write_reply(QboSyncResult{}),
         R"({"customers_synced":0,"vendors_synced":0,"invoices_synced":0,"bills_synced":0,)"
         R"("employees_synced":0,"bank_accounts_synced":0,"errors":[]})"},
        {"ApiKeyStatus", write_reply(ApiKeyStatus{}), R"({"configured":false,"provider":null,"masked_key":null})"},
        {"AuthTokens", write_reply(AuthTokens{}), R"({"access_token":"","refresh_token":""})"},
    });
}

TEST(RecordJson, ImportComplianceConversationAndConnectionRecordsFull) {
    expect_goldens({
        {"ImportRecord", write_reply(ImportRecord{"i1", "sales.csv", kT, 250, {"Date", "Amount"}}),
         R"({"id":"i1","filename":"sales.csv","upload_date":")" + kT +
             R"(","row_count":250,"column_names":["Date","Amount"]})"},
        {"ImportPreview",
         write_reply(ImportPreview{"i1", "sales.csv", kT, 3, {"Date", "Amount"},
                                   {{"2024-01-01", "10"}, {"2024-01-02", ""}, {"x", "1,5"}}, true, {0}, "Sales", 2}),
         R"({"id":"i1","filename":"sales.csv","upload_date":")" + kT +
             R"(","row_count":3,"column_names":["Date","Amount"],)"
             R"("sample_rows":[["2024-01-01","10"],["2024-01-02",""],["x","1,5"]],"normalized":true,)"
             R"("date_columns":[0],"sheet":"Sales","other_sheets_with_rows":2})"},
        {"ImportResult",
         write_reply(ImportResult{120, 14, "i1", 72, 3, {"n/a", ""}, 4, {"N/A"}, 2, {{"n/a", "TOTAL", "9"}},
                                  {{"2024-01-02", "x", ""}}, {{"2024-01-03", "5", "7"}, {"", "1", "2"}}, {"Total"},
                                  5, {{"2024-01-04", "9", "Failed"}}, 6, {{"2024-01-05", "0.00"}}, 7,
                                  {{"2024-01-06", "RCT-1", "9"}}, "Reference", "Credit", 8, 9,
                                  {{"2024-01-07", "0.01", "Memo"}}, "Balance Impact", 10,
                                  {{"2024-01-08", "40", "Refunded"}}, "Amount Refunded", "month_first"}),
         R"({"transactions_created":120,"customers_created":14,"import_id":"i1","undated_rows":72,)"
         R"("duplicate_rows":3,"undated_examples":["n/a",""],"no_amount_rows":4,"no_amount_examples":["N/A"],)"
         R"("multiple_amount_rows":2,"undated_example_rows":[["n/a","TOTAL","9"]],)"
         R"("no_amount_example_rows":[["2024-01-02","x",""]],)"
         R"("multiple_amount_example_rows":[["2024-01-03","5","7"],["","1","2"]],"zero_amount_columns":["Total"],)"
         R"("failed_payment_rows":5,"failed_payment_example_rows":[["2024-01-04","9","Failed"]],"zero_amount_rows":6,)"
         R"("zero_amount_example_rows":[["2024-01-05","0.00"]],"document_line_rows":7,)"
         R"("document_line_example_rows":[["2024-01-06","RCT-1","9"]],"document_column":"Reference",)"
         R"("figure_column":"Credit","figure_rows":8,"no_money_rows":9,)"
         R"("no_money_example_rows":[["2024-01-07","0.01","Memo"]],"no_money_column":"Balance Impact",)"
         R"("refunded_rows":10,"refunded_example_rows":[["2024-01-08","40","Refunded"]],)"
         R"("refund_column":"Amount Refunded","date_order":"month_first"})"},
        {"ColumnDetection",
         write_reply(ColumnDetection{"Amount", "amount", 1.0, {"10", "12.5"}, {std::nullopt, "2024-03-05"}, true}),
         R"({"column_name":"Amount","detected_role":"amount","confidence":1.0,"sample_values":["10","12.5"],)"
         R"("sample_dates":[null,"2024-03-05"],"remembered":true})"},
        {"ComplianceDocument",
         write_reply(ComplianceDocument{"cd1", "b1", "White card", "licences", "construction", "SafeWork NSW",
                                        "WC-1", "Ann Lee", "2020-01-01", "2025-01-01", "expiring_soon",
                                        "/data/compliance_documents/cd1_card.pdf", "card.pdf", 2500000,
                                        "application/pdf", "renew", "90,30,14,7", kT, kT}),
         R"({"id":"cd1","user_id":"b1","name":"White card","category":"licences","subcategory":"construction",)"
         R"("issuing_authority":"SafeWork NSW","document_number":"WC-1","holder_name":"Ann Lee",)"
         R"("issue_date":"2020-01-01","expiry_date":"2025-01-01","status":"expiring_soon",)"
         R"("file_path":"/data/compliance_documents/cd1_card.pdf","file_name":"card.pdf","file_size":2500000,)"
         R"("file_type":"application/pdf","notes":"renew","reminder_days":"90,30,14,7","created_at":")" + kT +
             R"(","updated_at":")" + kT + R"("})"},
        {"ComplianceCategory",
         write_reply(ComplianceCategory{"cat_x", "Licences", "Builder", "construction", "desc", 36, true, kT}),
         R"({"id":"cat_x","category":"Licences","subcategory":"Builder","industry":"construction",)"
         R"("description":"desc","typical_validity_months":36,"is_custom":true,"created_at":")" + kT + R"("})"},
        {"ComplianceDashboardStats", write_reply(ComplianceDashboardStats{7, 1, 2, 1, 42.9}),
         R"({"total_documents":7,"expiring_soon":1,"expiring_very_soon":2,"expired":1,"compliance_score":42.9})"},
        {"Conversation", write_reply(Conversation{"cv1", "kavel", "Cash flow", kT, kT}),
         R"({"id":"cv1","worker_id":"kavel","title":"Cash flow","created_at":")" + kT + R"(","updated_at":")" +
             kT + R"("})"},
        {"Message", write_reply(Message{"m1", "cv1", "assistant", "Line 1\nLine 2", "{}", kT}),
         R"({"id":"m1","conversation_id":"cv1","role":"assistant","content":"Line 1\nLine 2",)"
         R"("metadata_json":"{}","created_at":")" + kT + R"("})"},
        {"DorroHistoryEntry", write_reply(DorroHistoryEntry{"user", "hi"}), R"({"role":"user","content":"hi"})"},
        {"AuthUrlResponse", write_reply(AuthUrlResponse{"https://login.example/authorize?a=1&b=2"}),
         R"({"auth_url":"https://login.example/authorize?a=1&b=2"})"},
        {"XeroConnectionInfo", write_reply(XeroConnectionInfo{"t1", "Demo Co", "o1"}),
         R"({"tenant_id":"t1","tenant_name":"Demo Co","organization_id":"o1"})"},
        {"QboConnectionInfo", write_reply(QboConnectionInfo{"r1", "QuickBooks Company"}),
         R"({"realm_id":"r1","company_name":"QuickBooks Company"})"},
        {"QboSyncResult", write_reply(QboSyncResult{5, 0, 12, 4, 2, 4294967295u, {"Vendors: timed out"}}),
         R"({"customers_synced":5,"vendors_synced":0,"invoices_synced":12,"bills_synced":4,)"
         R"("employees_synced":2,"bank_accounts_synced":4294967295,"errors":["Vendors: timed out"]})"},
        {"ApiKeyStatus", write_reply(ApiKeyStatus{true, "anthropic", "sk-ant-...wxyz"}),
         R"({"configured":true,"provider":"anthropic","masked_key":"sk-ant-...wxyz"})"},
        {"AuthTokens", write_reply(AuthTokens{"a.b.c", "r1"}), R"({"access_token":"a.b.c","refresh_token":"r1"})"},
    });
}

// Commands whose result may be absent answer the four letters null, never an empty object.
TEST(RecordJson, OptionalRepliesAreNullOrTheObject) {
    EXPECT_EQ(write_reply(std::optional<Business>{}), "null");
    EXPECT_EQ(write_reply(std::optional<Vendor>{}), "null");
    EXPECT_EQ(write_reply(std::optional<BankAccount>{}), "null");
    EXPECT_EQ(write_reply(std::optional<Employee>{}), "null");
    EXPECT_EQ(write_reply(std::optional<PayrollRun>{}), "null");
    EXPECT_EQ(write_reply(std::optional<ComplianceDocument>{}), "null");
    EXPECT_EQ(write_reply(std::optional<AuthTokens>{}), "null");
    EXPECT_EQ(write_reply(std::optional<XeroConnectionInfo>{}), "null");
    EXPECT_EQ(write_reply(std::optional<QboConnectionInfo>{}), "null");

    EXPECT_EQ(write_reply(std::optional<Vendor>(Vendor{})), write_reply(Vendor{}));
    EXPECT_EQ(write_reply(std::optional<AuthTokens>(AuthTokens{"a", "r"})), R"({"access_token":"a","refresh_token":"r"})");
    EXPECT_EQ(write_reply(std::optional<XeroConnectionInfo>(XeroConnectionInfo{"t", "n", std::nullopt})),
              R"({"tenant_id":"t","tenant_name":"n","organization_id":null})");
    EXPECT_EQ(write_reply(std::optional<QboConnectionInfo>(QboConnectionInfo{"r", "c"})),
              R"({"realm_id":"r","company_name":"c"})");
    EXPECT_EQ(write_reply(std::vector<Message>{}), "[]");
    EXPECT_EQ(write_reply(std::vector<ComplianceCategory>{ComplianceCategory{}, ComplianceCategory{}}),
              "[" + write_reply(ComplianceCategory{}) + "," + write_reply(ComplianceCategory{}) + "]");
}

}  // namespace
}  // namespace vantrel
