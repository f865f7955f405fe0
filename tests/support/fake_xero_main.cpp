// fake-xero: the Xero fake as a process of its own, for the browser tests. Serves one small
// organisation (three contacts, three invoices, an employee, a pay run, a bank account with its
// balance) on 127.0.0.1, prints
//   listening http://127.0.0.1:PORT
// and serves until standard input closes. Options shape the organisation's answers:
//   --refresh-fails     the first token grant succeeds, every later one (a refresh) is refused
//   --payroll-forbidden the pay runs answer 403, so a sync ends with a warning
//   --hold-sync         the contacts answer waits until the line "release" arrives on standard input

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>

#include "fake_xero.hpp"

using vantrel::testsupport::FakeXero;
using vantrel::testsupport::Gate;
using vantrel::testsupport::Reply;

namespace {

// The invoices refer to these ContactIDs: c-1 and c-3 are customers with sales invoices, c-2 is a
// supplier with a bill.
constexpr std::string_view kContacts = R"({"Contacts":[
{"ContactID":"c-1","Name":"Bondi Bakery","EmailAddress":"orders@bondibakery.example","IsCustomer":true,"IsSupplier":false,"ContactStatus":"ACTIVE"},
{"ContactID":"c-2","Name":"Coastal Produce","IsCustomer":false,"IsSupplier":true,"ContactStatus":"ACTIVE"},
{"ContactID":"c-3","Name":"Surry Hills Catering","IsCustomer":true,"IsSupplier":false,"ContactStatus":"ACTIVE"}]})";

// The sums agree and should be changed together: SubTotal plus TotalTax gives Total, and so does
// AmountDue plus AmountPaid, as in 800 + 80 = 880 + 0. Dates are milliseconds since the Unix epoch
// in a /Date()/ wrapper. Only i-1 has LineItems, and its AccountCode 200 is the Code of the Sales
// account.
constexpr std::string_view kInvoices = R"({"Invoices":[
{"InvoiceID":"i-1","InvoiceNumber":"INV-0001","Type":"ACCREC","Status":"PAID","Total":1320.0,"AmountDue":0.0,"AmountPaid":1320.0,"SubTotal":1200.0,"TotalTax":120.0,"Date":"/Date(1793577600000+0000)/","DueDate":"/Date(1794787200000+0000)/","CurrencyCode":"AUD","Contact":{"ContactID":"c-1","Name":"Bondi Bakery"},"LineItems":[{"Description":"Catering","Quantity":1.0,"UnitAmount":1200.0,"LineAmount":1200.0,"AccountCode":"200"}]},
{"InvoiceID":"i-2","InvoiceNumber":"INV-0002","Type":"ACCREC","Status":"AUTHORISED","Total":880.0,"AmountDue":880.0,"AmountPaid":0.0,"SubTotal":800.0,"TotalTax":80.0,"Date":"/Date(1796083200000+0000)/","DueDate":"/Date(1797292800000+0000)/","CurrencyCode":"AUD","Contact":{"ContactID":"c-3","Name":"Surry Hills Catering"}},
{"InvoiceID":"b-1","InvoiceNumber":"BILL-17","Type":"ACCPAY","Status":"AUTHORISED","Total":440.0,"AmountDue":440.0,"AmountPaid":0.0,"SubTotal":400.0,"TotalTax":40.0,"Date":"/Date(1795996800000+0000)/","DueDate":"/Date(1797120000000+0000)/","CurrencyCode":"AUD","Contact":{"ContactID":"c-2","Name":"Coastal Produce"}}]})";

// Answers both the employee list and the path of the single employee e-1. OrdinaryEarningsRateId
// and the earnings line share er-1, which ties the ordinary rate to 32.5 a unit.
constexpr std::string_view kEmployees = R"({"Employees":[
{"EmployeeID":"e-1","FirstName":"Mia","LastName":"Chen","Email":"mia@example.com","StartDate":"/Date(1707091200000+0000)/","Status":"ACTIVE","JobTitle":"Barista","OrdinaryEarningsRateId":"er-1","PayTemplate":{"EarningsLines":[{"EarningsRateId":"er-1","RatePerUnit":32.5,"NumberOfUnits":38.0}]}}]})";

// The figures follow the employee's template: 2 x 38 units x 32.5 = 2470 in wages, and less 400
// tax that leaves 2070 net. The single payslip repeats the run's sums, so both change together.
constexpr std::string_view kPayRuns = R"({"PayRuns":[
{"PayRunID":"pr-1","PayrollCalendarID":"cal-1","PayRunPeriodStartDate":"/Date(1795996800000+0000)/","PayRunPeriodEndDate":"/Date(1797120000000+0000)/","PaymentDate":"/Date(1797292800000+0000)/","PayRunStatus":"POSTED","Wages":2470.0,"Tax":400.0,"Deductions":0.0,"Super":284.05,"Reimbursement":0.0,"NetPay":2070.0,
 "Payslips":[{"PayslipID":"ps-1","EmployeeID":"e-1","FirstName":"Mia","LastName":"Chen","GrossEarnings":2470.0,"Tax":400.0,"Deductions":0.0,"NetPay":2070.0,"Super":284.05}]}]})";

// Only a-1 is of type BANK, and the bank summary's one row carries its id.
constexpr std::string_view kAccounts = R"({"Accounts":[
{"AccountID":"a-1","Code":"090","Name":"Business Cheque","Type":"BANK","Status":"ACTIVE","BankAccountNumber":"062000123456","CurrencyCode":"AUD"},
{"AccountID":"a-2","Code":"200","Name":"Sales","Type":"REVENUE","Status":"ACTIVE"}]})";

// The accountID attribute links the row to account a-1. Amounts are text with thousands
// separators, and they add up: 10,000.00 + 2,200.00 - 1,350.50 = 10,849.50.
constexpr std::string_view kBankSummary = R"({"Reports":[{"ReportID":"BankSummary","Rows":[
{"RowType":"Header","Cells":[{"Value":"Bank Accounts"},{"Value":"Opening Balance"},{"Value":"Cash Received"},{"Value":"Cash Spent"},{"Value":"Closing Balance"}]},
{"RowType":"Section","Rows":[{"RowType":"Row","Cells":[
  {"Value":"Business Cheque","Attributes":[{"Value":"a-1","Id":"accountID"}]},
  {"Value":"10,000.00"},{"Value":"2,200.00"},{"Value":"-1,350.50"},{"Value":"10,849.50"}]}]}]}]})";

}  // namespace

int main(int argc, char** argv) {
    bool refresh_fails = false, payroll_forbidden = false, hold_sync = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--refresh-fails") refresh_fails = true;
        else if (arg == "--payroll-forbidden") payroll_forbidden = true;
        else if (arg == "--hold-sync") hold_sync = true;
        else {
            // Stops before anything listens, so a mistyped option cannot pass for a run with the
            // default answers.
            std::fprintf(stderr, "fake-xero: unknown option %s\n", argv[i]);
            return 2;
        }
    }

    FakeXero xero;
    if (refresh_fails) {
        // Replaces the constructor's tokens, which would succeed for every grant. The last reply
        // repeats, so each grant after the first gets the 400.
        xero.token_replies({
            Reply::json(200, R"({"access_token":"access-1","expires_in":1800,"token_type":"Bearer","refresh_token":"refresh-1"})"),
            Reply::json(400, R"({"error":"invalid_grant"})"),
        });
    }
    // Shared by the held contacts reply and the input loop below, which opens it.
    auto release = std::make_shared<Gate>();
    Reply contacts = Reply::json(200, std::string(kContacts));
    // The body starts empty and the wait precedes its only chunk, so the contacts' JSON follows
    // the gate's opening.
    if (hold_sync) contacts = Reply::json(200, "").wait(release).chunk(std::string(kContacts));
    xero.script("/api.xro/2.0/Contacts", {contacts});
    xero.script("/api.xro/2.0/Invoices", {Reply::json(200, std::string(kInvoices))});
    xero.script("/api.xro/2.0/Accounts", {Reply::json(200, std::string(kAccounts))});
    xero.script("/api.xro/2.0/Reports/BankSummary", {Reply::json(200, std::string(kBankSummary))});
    xero.script("/payroll.xro/1.0/Employees", {Reply::json(200, std::string(kEmployees))});
    xero.script("/payroll.xro/1.0/Employees/e-1", {Reply::json(200, std::string(kEmployees))});
    // Only the pay runs are refused; both employee paths still answer 200.
    xero.script("/payroll.xro/1.0/PayRuns", {payroll_forbidden ? Reply::json(403, R"({"Message":"Forbidden"})")
                                                               : Reply::json(200, std::string(kPayRuns))});

    // Printed after every path is scripted, so whoever reads the address can send requests at
    // once. The flush matters because a piped stdout is fully buffered and the loop below blocks.
    std::printf("listening %s\n", xero.base_url().c_str());
    std::fflush(stdout);
    std::string line;
    // The line must match exactly, and others are ignored. Without --hold-sync, release opens a
    // gate that no reply waits on.
    while (std::getline(std::cin, line))
        if (line == "release") release->open();
    return 0;
}
