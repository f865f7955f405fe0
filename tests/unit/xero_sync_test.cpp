// The Xero syncs against the loopback fake over a fresh database: the full run (order, error lines,
// closing steps, true costs), pay-run paging, pay-template completion, the invoice watermark and
// the one-kind run.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "credential_test_support.hpp"
#include "database/open.hpp"
#include "fake_xero.hpp"
#include "services/clock.hpp"
#include "xero/tokens.hpp"
#include "xero/sync.hpp"

namespace vantrel {
namespace {

using testsupport::FakeXero;
using testsupport::Reply;
using ::testing::ElementsAre;

constexpr const char* kContacts = "/api.xro/2.0/Contacts";
constexpr const char* kInvoices = "/api.xro/2.0/Invoices";
constexpr const char* kAccounts = "/api.xro/2.0/Accounts";
constexpr const char* kBankSummary = "/api.xro/2.0/Reports/BankSummary";
constexpr const char* kEmployees = "/payroll.xro/1.0/Employees";
constexpr const char* kPayRuns = "/payroll.xro/1.0/PayRuns";

constexpr const char* kExpired = "Xero token expired — please refresh or reconnect";
// The text holds the status, its reason and the reply's body, so a test that expects it has to
// script a 500 with the body "boom".
constexpr const char* kServerError = "Xero API error (500 Internal Server Error): boom";

// A whole hour of 1 March 2025 in UTC: at(9) is stored as 2025-03-01T09:00:00+00:00.
std::chrono::system_clock::time_point at(int hour) {
    return std::chrono::sys_days{std::chrono::year{2025} / 3 / 1} + std::chrono::hours{hour};
}

// con-1 is customer and supplier, con-2 a customer, so these two items make two customers and one
// vendor, a contact count of 3.
const std::vector<std::string> kContactItems = {
    R"({"ContactID":"con-1","Name":"Harbour Supplies","EmailAddress":"orders@harbour.example","IsCustomer":true,"IsSupplier":true})",
    R"({"ContactID":"con-2","Name":"Bay Diner","IsCustomer":true,"IsSupplier":false})",
};
// ACCREC is stored as income and ACCPAY as an expense. The bill has no InvoiceNumber, which brings
// out the fallback descriptions the tests check.
const std::vector<std::string> kInvoiceItems = {
    R"({"InvoiceID":"inv-1","InvoiceNumber":"INV-0042","Type":"ACCREC","Status":"PAID","Total":550,"Date":"2025-02-10T00:00:00","Contact":{"ContactID":"con-2"}})",
    R"({"InvoiceID":"bill-1","Type":"ACCPAY","Status":"AUTHORISED","Total":120,"Date":"2025-02-11T00:00:00","Contact":{"ContactID":"con-1"}})",
};
// emp-1 is listed with its rate; emp-2 only gets one from its detail record.
const std::vector<std::string> kEmployeeItems = {
    R"({"EmployeeID":"emp-1","FirstName":"Ava","LastName":"Ng","Status":"ACTIVE","StartDate":"/Date(1539561600000+0000)/","PayTemplate":{"EarningsLines":[{"RatePerUnit":32.5}]}})",
    R"({"EmployeeID":"emp-2","FirstName":"Ben","LastName":"Ito","Status":"ACTIVE"})",
};
// The different first name shows that the detail record supplies just the pay template: the stored
// employee is still called Ben.
const char* kEmployee2Detail =
    R"({"Employees":[{"EmployeeID":"emp-2","FirstName":"Ignored","PayTemplate":{"EarningsLines":[{"RatePerUnit":28}]}}]})";
// Wages is 0 here while the stored gross is 2000, so the gross has to be derived. The payslips
// (1200 + 800) and net plus tax (1700 + 300) both give that figure, and changing one amount would
// make them disagree.
const std::vector<std::string> kPayRunItems = {
    R"({"PayRunID":"pr-1","PayRunStatus":"POSTED","PayRunPeriodStartDate":"2025-02-01T00:00:00","PayRunPeriodEndDate":"2025-02-14T00:00:00","PaymentDate":"2025-02-15T00:00:00","Wages":0,"Tax":300,"Super":230,"Deductions":0,"NetPay":1700,"Payslips":[{"EmployeeID":"emp-1","GrossEarnings":1200,"Tax":200,"Super":138,"NetPay":1000},{"EmployeeID":"emp-2","GrossEarnings":800,"Tax":100,"Super":92,"NetPay":700}]})",
};
// The REVENUE account has to be skipped: one bank account is expected from these two. The number's
// space and dash don't disturb its last four digits, 7890.
const char* kAccountsBody =
    R"({"Accounts":[{"AccountID":"acc-1","Name":"Cheque","Type":"BANK","Status":"ACTIVE","BankAccountNumber":"12-3456 7890","CurrencyCode":"AUD"},{"AccountID":"acc-9","Name":"Sales","Type":"REVENUE"}]})";
// The balance is the row's fifth cell, written with a thousands comma, and is stored as 1234.56.
// The empty cells before it keep it in that position.
const char* kBankSummaryBody =
    R"({"Reports":[{"Rows":[{"RowType":"Section","Rows":[{"RowType":"Row","Cells":[{"Value":"Cheque","Attributes":[{"Id":"account","Value":"acc-1"}]},{},{},{},{"Value":"1,234.56"}]}]}]}]})";

// Pay runs with nothing but an id, numbered from 0. A count of 0 gives an empty list.
std::vector<std::string> numbered(const std::string& prefix, int count) {
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) out.push_back(R"({"PayRunID":")" + prefix + std::to_string(i) + R"("})");
    return out;
}

// A linked organisation over a fresh database, every Xero resource answering with the data above.
struct SyncFixture {
    FakeXero xero;
    credtest::MemoryCredentialStore keychain;
    // open() is static because it runs while the members are still being initialised, before the
    // constructor's body.
    DatabaseConnection db = open();
    FixedClock clock{at(9)};
    XeroApi api;

    // The endpoints are set first, then the link is stored, then the replies are scripted. A test
    // changes a reply by scripting the same path again after construction, which replaces the one
    // given here.
    SyncFixture() {
        const XeroEndpoints endpoints{xero.base_url(), xero.base_url(), xero.base_url()};
        // The same addresses go into the shared override and into this fixture's api, so both ways
        // of reaching Xero lead to the loopback fake.
        set_xero_endpoints_for_testing(endpoints);
        api.endpoints = endpoints;
        // Waits that go through this hook take no time in the tests.
        api.sleep = [](std::chrono::seconds) {};
        // The link is stored through the production function at the clock's 09:00, with a token
        // that lasts 1800 seconds.
        auto linked = store_xero_connection(db, keychain, clock, XeroTokenResponse{"access-0", "refresh-0", 1800, "Bearer"},
                                            XeroTenant{"tenant-1", "Harbour Cafe", "org-1"});
        if (!linked) throw std::runtime_error(linked.error());
        xero.pages(kContacts, "Contacts", kContactItems);
        xero.pages(kInvoices, "Invoices", kInvoiceItems);
        xero.pages(kEmployees, "Employees", kEmployeeItems);
        // emp-2 alone has a detail reply, since emp-1 is listed with a rate and should not be
        // asked for.
        xero.script(std::string(kEmployees) + "/emp-2", {Reply::json(200, kEmployee2Detail)});
        xero.pages(kPayRuns, "PayRuns", kPayRunItems);
        xero.script(kAccounts, {Reply::json(200, kAccountsBody)});
        xero.script(kBankSummary, {Reply::json(200, kBankSummaryBody)});
    }
    // The override lives outside the fixture, so it is cleared here; otherwise it would still name
    // this fixture's server after that is gone.
    ~SyncFixture() { set_xero_endpoints_for_testing(std::nullopt); }

    static DatabaseConnection open() {
        auto opened = open_database_connection(":memory:");
        if (!opened) throw std::runtime_error(opened.error().chain());
        return std::move(*opened);
    }

    // Throws when the run as a whole gives no result. A kind that fails is not such a case: it
    // comes back as a line in the result's errors, which the caller has to check.
    XeroSyncResult full() {
        auto r = run_xero_full_sync(db, keychain, api, clock);
        if (!r) throw std::runtime_error(r.error());
        return *r;
    }
    // Returns the error instead of throwing, so that tests can compare its text.
    std::expected<std::uint32_t, std::string> entity(std::string_view type) {
        return run_xero_entity_sync(type, db, keychain, api, clock);
    }
    // Turns each row into one line, its columns joined by '|', so a table can be compared as a
    // list of strings. It expects a statement that yields rows, which is why the inserts and
    // deletes in these tests end with RETURNING.
    std::vector<std::string> rows(const std::string& sql) {
        // The lock is held until the function returns, so a caller should not already hold it.
        // one() goes through here and takes no lock of its own.
        auto guard = db.lock();
        auto r = (*guard)->query_map(sql, [](Row& row) {
            std::string line;
            for (int i = 0; i < row.column_count(); ++i) {
                auto v = row.try_get<std::optional<SqlValue>>(i);
                if (i) line += '|';
                // A column that can't be read, an empty optional and a stored null all print as
                // "null", so an expected "null" doesn't tell them apart.
                if (!v || !*v || std::holds_alternative<std::nullptr_t>(**v)) line += "null";
                else if (auto* s = std::get_if<std::string>(&**v)) line += *s;
                else if (auto* n = std::get_if<std::int64_t>(&**v)) line += std::to_string(*n);
                else if (auto* d = std::get_if<double>(&**v)) line += fmt_double(*d);
            }
            return line;
        });
        if (!r) throw std::runtime_error(sql + ": " + r.error().text());
        return *r;
    }
    std::string one(const std::string& sql) {
        auto r = rows(sql);
        return r.empty() ? "<none>" : r.front();
    }
    // Cuts the six decimals of std::to_string down to the shortest form: 32.5 goes from
    // "32.500000" to "32.5", and 550 goes from "550.000000" to "550." and then loses its point.
    static std::string fmt_double(double d) {
        std::string s = std::to_string(d);
        // The point itself stops the search, so the zeros of a whole number such as 550 are kept.
        s.erase(s.find_last_not_of('0') + 1);
        if (s.back() == '.') s.pop_back();
        return s;
    }
};

// The order is contacts, invoices, bills, employees, payroll runs, bank accounts. The expected
// lists in the tests depend on it.
std::vector<std::string> counts(const XeroSyncResult& r) {
    return {std::to_string(r.contacts_synced), std::to_string(r.invoices_synced), std::to_string(r.bills_synced),
            std::to_string(r.employees_synced), std::to_string(r.payroll_runs_synced),
            std::to_string(r.bank_accounts_synced)};
}

TEST(XeroFullSync, WritesEveryTableAndClosesTheRun) {
    SyncFixture f;
    const auto result = f.full();

    // Contacts are 3 because con-1 counts as customer and as vendor. The two invoice items are
    // split into one invoice and one bill.
    EXPECT_THAT(counts(result), ElementsAre("3", "1", "1", "2", "1", "1"));
    EXPECT_TRUE(result.errors.empty());
    // The stored token was issued at the very time on the clock and is still valid, yet the full
    // run refreshes it, once for the whole run.
    EXPECT_EQ(f.xero.requests_to("/connect/token").size(), 1u);

    // con-1 has a bill of 120 but no income, so its customer row stays at zero without a first
    // date. Bills don't count towards a customer's value.
    EXPECT_THAT(f.rows("SELECT name, email, xero_contact_id, source, transaction_count, lifetime_value, "
                       "first_transaction_date FROM customers ORDER BY xero_contact_id"),
                ElementsAre("Harbour Supplies|orders@harbour.example|con-1|xero|0|0|null",
                            "Bay Diner|null|con-2|xero|1|550|2025-02-10"));
    EXPECT_THAT(f.rows("SELECT vendor_name, xero_contact_id FROM vendors"), ElementsAre("Harbour Supplies|con-1"));
    // The bill has no number and gets the plain text "Xero Bill" here. The entity sync words the
    // same bill differently, as OneKindAtATime shows.
    EXPECT_THAT(f.rows("SELECT xero_invoice_id, type, category, amount, date, description, payment_status, source "
                       "FROM transactions ORDER BY xero_invoice_id"),
                ElementsAre("bill-1|expense|bills|120|2025-02-11|Xero Bill|AUTHORISED|xero",
                            "inv-1|income|sales|550|2025-02-10|Invoice INV-0042|PAID|xero"));
    // emp-2's 28 comes from the detail record. emp-1's start date is given in milliseconds since
    // 1970: 1539561600000 is midnight UTC on 15 October 2018.
    EXPECT_THAT(f.rows("SELECT xero_employee_id, first_name, last_name, pay_rate, start_date, status "
                       "FROM employees ORDER BY xero_employee_id"),
                ElementsAre("emp-1|Ava|Ng|32.5|2018-10-15|active", "emp-2|Ben|Ito|28|null|active"));
    EXPECT_THAT(f.rows("SELECT xero_payrun_id, status, total_gross_wages, total_tax_withheld, total_net_pay, "
                       "pay_period_start FROM payroll_runs"),
                ElementsAre("pr-1|completed|2000|300|1700|2025-02-01"));
    EXPECT_EQ(f.one("SELECT COUNT(*) FROM payroll_line_items"), "2");
    EXPECT_THAT(f.rows("SELECT xero_account_id, account_name, account_number_last4, current_balance, is_primary "
                       "FROM bank_accounts"),
                ElementsAre("acc-1|Cheque|7890|1234.56|1"));
    // Ordering by id shows the order in which the kinds were logged. Invoices and bills share one
    // row, so 1 + 1 is logged as 2.
    EXPECT_THAT(f.rows("SELECT entity_type, records_synced FROM xero_sync_log ORDER BY id"),
                ElementsAre("contacts|3", "invoices|2", "employees|2", "payroll_runs|1", "bank_accounts|1"));
    EXPECT_EQ(f.one("SELECT last_synced_at FROM business"), "2025-03-01T09:00:00+00:00");
    // Counts employees rather than rows, so it holds even if one employee has several breakdown
    // rows.
    EXPECT_EQ(f.one("SELECT COUNT(DISTINCT employee_id) FROM employee_cost_breakdown"), "2");
    // The first run asks for every invoice; only emp-2 needed its detail.
    EXPECT_THAT(f.xero.query_values(kInvoices, "If-Modified-Since"), ElementsAre(""));
    EXPECT_EQ(f.xero.requests_to(std::string(kEmployees) + "/emp-2").size(), 1u);
    EXPECT_EQ(f.xero.requests_to(std::string(kEmployees) + "/emp-1").size(), 0u);
}

// Each case builds a new fixture, so no rows or replies carry over from the case before.
TEST(XeroFullSync, FailuresBecomeErrorLinesAndTheRunGoesOn) {
    struct Case {
        const char* name;
        // These replies replace the fixture's good ones; paths that aren't named here keep
        // answering normally.
        std::vector<std::pair<const char*, Reply>> failing;
        std::vector<std::string> errors;
        std::vector<std::string> counts;
    };
    const Reply boom = Reply::text(500, "boom");
    // In "every fetch" six paths fail but five lines are expected: when the account list fails
    // too, the summary's failure gets no line of its own. Invoices and bills share one fetch, so
    // one line explains both of their zeros.
    const std::vector<Case> cases = {
        {"expired token on contacts",
         {{kContacts, Reply::text(401, "")}},
         {std::string("Contacts: ") + kExpired},
         {"0", "1", "1", "2", "1", "1"}},
        {"every fetch",
         {{kContacts, boom}, {kInvoices, boom}, {kEmployees, boom}, {kPayRuns, boom}, {kAccounts, boom},
          {kBankSummary, boom}},
         {std::string("Contacts: ") + kServerError, std::string("Invoices: ") + kServerError,
          std::string("Employees: ") + kServerError, std::string("Payroll: ") + kServerError,
          std::string("Bank accounts: ") + kServerError},
         {"0", "0", "0", "0", "0", "0"}},
        {"bank summary only",
         {{kBankSummary, boom}},
         {std::string("Bank summary: ") + kServerError},
         {"3", "1", "1", "2", "1", "1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SyncFixture f;
        for (const auto& [path, reply] : c.failing) f.xero.script(path, {reply});
        ::testing::internal::CaptureStderr();
        const auto result = f.full();
        // Reading the text also ends the capture, which has to happen before the next case starts
        // a new one.
        const std::string stderr_text = ::testing::internal::GetCapturedStderr();

        EXPECT_EQ(result.errors, c.errors);
        EXPECT_EQ(counts(result), c.counts);
        // The business is stamped even when every fetch failed, so this time does not prove that
        // anything was written.
        EXPECT_EQ(f.one("SELECT last_synced_at FROM business"), "2025-03-01T09:00:00+00:00");
        // Looks at the last failing path alone, so a case that fails the bank summary has to list
        // it last.
        const bool summary_failed = c.failing.back().first == std::string(kBankSummary);
        // Comparing two booleans also checks that the message is absent when the summary worked.
        // The message is printed in "every fetch" as well, where the result has no summary line.
        EXPECT_EQ(stderr_text.find(std::string("[Sync] BankSummary failed: ") + kServerError + "\n") !=
                      std::string::npos,
                  summary_failed);
        // With no account written there is no balance to read, so the check is skipped for that
        // case.
        if (c.counts.back() == "1") {
            // A failed summary doesn't hold the account back; it is written with a balance of 0.
            EXPECT_EQ(f.one("SELECT current_balance FROM bank_accounts"), summary_failed ? "0" : "1234.56");
        }
    }
}

// A list answered with a full page for every page number, a page past the record bound, pages
// of fat records past the byte bound and an answer without its list each end as an error line;
// the other kinds are still written.
TEST(XeroFullSync, AnEndlessListOrOneWithoutItsListIsAnErrorLine) {
    SyncFixture f;
    // The bounds are 1000 records, 3 pages and 2 MiB (2,097,152 bytes), low enough for each to be
    // passed with little data. Each list below is sized to pass one of them before the other two.
    f.api.list_bounds = {1'000, 3, 2u << 20};
    std::vector<std::string> hundred, fat_hundred, thousand_and_one;
    // A hundred records make a full page, so the fetch goes on asking. Three pages are 300 small
    // records, well below the other two bounds.
    for (int i = 0; i < 100; ++i) hundred.push_back(R"({"ContactID":"c)" + std::to_string(i) + R"("})");
    // A hundred names of 10,000 characters make a page of slightly over 1,000,000 bytes. Two pages
    // stay below 2,097,152 and the third goes past it, at 300 records and without passing page 3.
    const std::string fat_name(10'000, 'n');
    for (int i = 0; i < 100; ++i)
        fat_hundred.push_back(R"({"EmployeeID":"e)" + std::to_string(i) + R"(","FirstName":")" + fat_name + R"("})");
    // One record more than the bound, all in a single reply.
    thousand_and_one = numbered("pr-", 1'001);
    // The handler ignores the page number and so never gives a short page. It refers to the local
    // lists, which therefore have to exist for as long as the run makes requests.
    f.xero.server().on("GET", kContacts, [&](const testsupport::Request&) {
        return Reply::json(200, R"({"Contacts":[)" + fmt::format("{}", fmt::join(hundred, ",")) + "]}");
    });
    f.xero.server().on("GET", kEmployees, [&](const testsupport::Request&) {
        return Reply::json(200, R"({"Employees":[)" + fmt::format("{}", fmt::join(fat_hundred, ",")) + "]}");
    });
    f.xero.server().on("GET", kPayRuns, [&](const testsupport::Request&) {
        return Reply::json(200, R"({"PayRuns":[)" + fmt::format("{}", fmt::join(thousand_and_one, ",")) + "]}");
    });
    // A successful reply without the Invoices key is a parse error, not an empty list.
    f.xero.script(kInvoices, {Reply::json(200, R"({"Status":"OK"})")});

    const auto result = f.full();
    EXPECT_THAT(result.errors,
                ElementsAre("Contacts: Contacts list is too long: it runs past 3 pages; none of it was synced",
                            "Invoices: Failed to parse Invoices response: error decoding response body",
                            "Employees: Payroll Employees list is too long: it runs past 2 MiB; none of it was synced",
                            "Payroll: PayRuns list is too long: it runs past 1000 records; none of it was synced"));
    // The bank account is still written after four kinds have failed.
    EXPECT_THAT(counts(result), ElementsAre("0", "0", "0", "0", "0", "1"));
    // The third page is full as well, and the fetch gives up there without asking for a fourth.
    EXPECT_EQ(f.xero.requests_to(kContacts).size(), 3u);
    // Two pages of a megabyte each, and the third passes 2 MiB.
    EXPECT_EQ(f.xero.requests_to(kEmployees).size(), 3u);
    // 1001 records pass the bound on the first reply, so no second page is requested.
    EXPECT_EQ(f.xero.requests_to(kPayRuns).size(), 1u);
    // The pages that did arrive are dropped too, so a list that is too long leaves no partial
    // rows.
    EXPECT_EQ(f.one("SELECT COUNT(*) FROM customers"), "0");
    EXPECT_EQ(f.one("SELECT COUNT(*) FROM employees"), "0");
    EXPECT_EQ(f.one("SELECT COUNT(*) FROM payroll_runs"), "0");
}

// The fetch is called directly to count its requests, and the failing case is then repeated as a
// full run to see what is stored.
TEST(XeroFullSync, PayRunsArePagedAndAFailedPageDropsThemAll) {
    struct Case {
        const char* name;
        int runs;
        int fail_from_page;  // 0: none
        // Also the number of the last page asked for, because pages count from 1.
        std::size_t requests;
        std::string outcome;  // run count, or the error text
    };
    // A page holds 100 runs. After exactly 100 the fetch can't know that the list has ended and
    // needs a second, empty page; 99 is a short page and ends it at once. With 150, the second
    // page would hold the other 50.
    const std::vector<Case> cases = {
        {"a full page, then an empty one", 100, 0, 2, "100"},
        {"one short page", 99, 0, 1, "99"},
        {"none", 0, 0, 1, "0"},
        {"second page fails", 150, 2, 2, kServerError},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SyncFixture f;
        f.xero.pages(kPayRuns, "PayRuns", numbered("pr-", c.runs));
        if (c.fail_from_page) f.xero.fail_from_page(kPayRuns, c.fail_from_page, Reply::text(500, "boom"));
        auto runs = fetch_xero_pay_runs(f.api, "tok", "tenant-1");
        // Puts the count or the error text into one string, so a case needs a single expected
        // outcome.
        EXPECT_EQ(runs ? std::to_string(runs->size()) : runs.error(), c.outcome);
        EXPECT_THAT(f.xero.requests_to(kPayRuns), ::testing::SizeIs(c.requests));
        EXPECT_EQ(f.xero.query_values(kPayRuns, "page").back(), std::to_string(c.requests));
        if (c.fail_from_page) {
            // The first page's 100 runs arrived before page 2 failed, and none of them may be
            // written.
            const auto result = f.full();
            EXPECT_THAT(result.errors, ElementsAre(std::string("Payroll: ") + kServerError));
            EXPECT_EQ(f.one("SELECT COUNT(*) FROM payroll_runs"), "0");
        }
    }
}

// The function fills in the employees passed to it, in place. The four cover no template, a rate
// already listed, a line without a rate, and a detail that has no template either.
TEST(XeroFullSync, OnlyEmployeesWithoutARateAreAskedForTheirDetail) {
    SyncFixture f;
    std::vector<XeroPayrollEmployee> employees(4);
    const char* ids[] = {"e-a", "e-rated", "e-b", "e-c"};
    for (int i = 0; i < 4; ++i) employees[i].employee_id = ids[i];
    // A listed rate is what spares an employee the extra request.
    employees[1].pay_template = XeroPayTemplate{std::vector<XeroEarningsLine>{{.rate_per_unit = 40.0}}};
    employees[2].pay_template = XeroPayTemplate{std::vector<XeroEarningsLine>{{}}};  // a line without a rate
    f.xero.script(std::string(kEmployees) + "/e-a",
                  {Reply::json(200, R"({"Employees":[{"EmployeeID":"e-a","PayTemplate":{"EarningsLines":[{"RatePerUnit":21}]}}]})")});
    // This failure comes before e-c in the list, so the request for e-c shows that one failed
    // detail doesn't stop the others.
    f.xero.script(std::string(kEmployees) + "/e-b", {Reply::text(500, "boom")});
    f.xero.script(std::string(kEmployees) + "/e-c", {Reply::json(200, R"({"Employees":[{"EmployeeID":"e-c"}]})")});

    complete_xero_pay_templates(f.api, "tok", "tenant-1", employees);

    // The server's full list of requests is compared, so an extra call for e-rated, a repeated one
    // or a different order would fail.
    std::vector<std::string> asked;
    for (const auto& r : f.xero.server().requests()) asked.push_back(r.path);
    EXPECT_THAT(asked, ElementsAre(std::string(kEmployees) + "/e-a", std::string(kEmployees) + "/e-b",
                                   std::string(kEmployees) + "/e-c"));
    // Names how far down a template goes, so a missing template, an empty list and a line without
    // a rate can be told apart.
    auto rate = [](const XeroPayrollEmployee& e) -> std::string {
        if (!e.pay_template) return "no template";
        if (!e.pay_template->earnings_lines || e.pay_template->earnings_lines->empty()) return "no lines";
        const auto& r = e.pay_template->earnings_lines->front().rate_per_unit;
        return r ? SyncFixture::fmt_double(*r) : "no rate";
    };
    EXPECT_EQ(rate(employees[0]), "21");
    EXPECT_EQ(rate(employees[1]), "40");
    EXPECT_EQ(rate(employees[2]), "no rate");  // the failed detail leaves it as listed
    EXPECT_EQ(rate(employees[3]), "no template");  // the detail's absent template replaces the listed one
}

// Either kind of payroll data is enough to start the recomputation, and it covers every employee
// stored, not just the synced ones.
TEST(XeroFullSync, TrueCostsAreRecomputedOnlyAfterPayrollWrites) {
    struct Case {
        const char* name;
        bool employees;
        bool pay_runs;
        std::string breakdowns;
    };
    // Without synced employees the hand-entered one is alone, giving 1. With them it is joined by
    // emp-1 and emp-2, giving 3. With neither kind the recomputation doesn't run, so even the
    // hand-entered one has no row.
    const std::vector<Case> cases = {
        {"pay runs without employees", false, true, "1"},
        {"employees without pay runs", true, false, "3"},
        {"neither", false, false, "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SyncFixture f;
        // A hand-entered employee whose true cost shows whether the recomputation ran.
        f.rows("INSERT INTO employees (id, first_name, last_name, pay_rate, status) VALUES ('m1', 'Hand', 'Made', 30, 'active') "
               "RETURNING id");
        if (!c.employees) f.xero.pages(kEmployees, "Employees", {});
        if (!c.pay_runs) f.xero.pages(kPayRuns, "PayRuns", {});
        f.full();
        EXPECT_EQ(f.one("SELECT COUNT(*) FROM employee_cost_breakdown"), c.breakdowns);
    }
}

// The recomputation after a run counts today on the run's clock, as the commands do: the
// superannuation guarantee of that day (12 % from 1 July 2025, by the UTC day) and the month the
// rows are stored under follow it, whatever the machine's own date.
TEST(XeroFullSync, TrueCostsAreRecomputedAsOfTheSyncsClock) {
    using namespace std::chrono;
    struct Case {
        system_clock::time_point at;
        const char* month;
        double rate;
    };
    // The second and third cases are one second apart, on either side of the change from 11.5 to
    // 12, so a rate taken from the wrong day or from local time would show.
    const std::vector<Case> cases = {
        {sys_days{year{2025} / March / 1} + hours{9}, "2025-03", 11.5},
        {sys_days{year{2025} / June / 30} + hours{23} + minutes{59} + seconds{59}, "2025-06", 11.5},
        {sys_days{year{2025} / July / 1}, "2025-07", 12.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.month);
        SyncFixture f;
        // Set after the fixture is built, so the link dates from 1 March while the run itself
        // happens at the case's time.
        f.clock.set(c.at);
        f.full();
        // emp-1 is paid 32.5 an hour: its super per hour is the rate's share of that.
        EXPECT_THAT(f.rows("SELECT DISTINCT calculation_date, superannuation_rate FROM employee_cost_breakdown"),
                    ElementsAre(fmt::format("{}|{}", c.month, SyncFixture::fmt_double(c.rate))));
        // At 11.5 % the result is 32.5 * 11.5 / 100 = 3.7375, at 12 % it is 3.9. Rounding to six
        // places matches what fmt_double can print.
        EXPECT_EQ(f.one("SELECT round(b.superannuation_per_hour, 6) FROM employee_cost_breakdown b "
                        "JOIN employees e ON e.id = b.employee_id WHERE e.xero_employee_id = 'emp-1'"),
                  SyncFixture::fmt_double(32.5 * c.rate / 100));
    }
}

// Everything but the times a run stamps, to compare two runs' tables.
std::vector<std::string> stored_values(SyncFixture& f) {
    std::vector<std::string> out;
    // The ids are included, so a second run that replaced rows instead of updating them would show
    // even with equal values. Sorting by id keeps the order the same between runs.
    for (const char* sql :
         {"SELECT id, name, email, xero_contact_id, transaction_count, lifetime_value FROM customers ORDER BY id",
          "SELECT id, vendor_name, payment_terms FROM vendors ORDER BY id",
          "SELECT id, type, amount, description, customer_id, vendor_id FROM transactions ORDER BY id",
          "SELECT id, first_name, pay_rate, start_date FROM employees ORDER BY id",
          "SELECT id, total_gross_wages, total_net_pay FROM payroll_runs ORDER BY id",
          "SELECT id, payroll_run_id, employee_id, gross_wages FROM payroll_line_items ORDER BY id",
          "SELECT id, current_balance, is_primary FROM bank_accounts ORDER BY id"})
        for (auto& row : f.rows(sql)) out.push_back(row);
    return out;
}

// The clock moves on an hour before most runs, so the time sent with a request tells which earlier
// run set the watermark.
TEST(XeroFullSync, InvoiceWatermarkAdvancesOnlyWhenInvoicesWereWritten) {
    SyncFixture f;
    f.full();
    const auto first = stored_values(f);

    // The second run asks from the first run's fetch and changes nothing.
    f.clock.set(at(10));
    EXPECT_TRUE(f.full().errors.empty());
    EXPECT_EQ(stored_values(f), first);

    // A run whose invoices fail leaves the watermark where it was, though it stamps the business.
    f.clock.set(at(11));
    // Replaces the invoices reply until the pages are scripted again below.
    f.xero.script(kInvoices, {Reply::text(500, "boom")});
    EXPECT_THAT(f.full().errors, ElementsAre(std::string("Invoices: ") + kServerError));
    // The stamp moves to 11:00 although the watermark stays at 10:00, so last_synced_at can't
    // serve as the watermark.
    EXPECT_EQ(f.one("SELECT last_synced_at FROM business"), "2025-03-01T11:00:00+00:00");

    f.clock.set(at(12));
    f.xero.pages(kInvoices, "Invoices", kInvoiceItems);
    EXPECT_TRUE(f.full().errors.empty());
    // One value per run at 9, 10, 11 and 12. The run at 11 sent 10:00 and failed, so the run at 12
    // sends 10:00 again and misses nothing that changed in between.
    EXPECT_THAT(f.xero.query_values(kInvoices, "If-Modified-Since"),
                ElementsAre("", "2025-03-01T09:00:00+00:00", "2025-03-01T10:00:00+00:00",
                            "2025-03-01T10:00:00+00:00"));

    // An invoices entity sync sends the watermark and moves it on; a full sync follows from there.
    f.clock.set(at(13));
    // The count covers both invoice kinds: one invoice and one bill.
    ASSERT_EQ(f.entity("invoices"), 2u);
    f.clock.set(at(14));
    f.full();
    const auto sent = f.xero.query_values(kInvoices, "If-Modified-Since");
    // The entity sync at 13 sends 12:00, left by the last good full run, and the full run at 14
    // sends the 13:00 that the entity sync left.
    EXPECT_THAT(std::vector(sent.end() - 2, sent.end()),
                ElementsAre("2025-03-01T12:00:00+00:00", "2025-03-01T13:00:00+00:00"));

    // Once the stored invoices are cleared away, the next run asks for all of them again.
    f.rows("DELETE FROM transactions RETURNING id");
    f.full();
    EXPECT_EQ(f.xero.query_values(kInvoices, "If-Modified-Since").back(), "");
    // Both invoices are back, which a request limited to recent changes could not promise.
    EXPECT_EQ(f.one("SELECT COUNT(*) FROM transactions"), "2");

    // Another organisation linked later starts from nothing.
    ASSERT_TRUE(store_xero_connection(f.db, f.keychain, f.clock, XeroTokenResponse{"a", "r", 1800, "Bearer"},
                                      XeroTenant{"tenant-2", "Other", "org-2"}));
    f.full();
    EXPECT_EQ(f.xero.query_values(kInvoices, "If-Modified-Since").back(), "");
}

// Each case runs one kind on a new database, then looks at its answer, at what it wrote and at the
// closing work it must leave out.
TEST(XeroEntitySync, OneKindAtATime) {
    struct Case {
        const char* type;
        std::string answer;          // the count, or the error text
        std::string table_check;     // a query over what was written
        std::vector<std::string> expected;
    };
    // The text names four kinds, but "bills" and "transactions" are accepted too, as the cases
    // below show.
    auto unknown_for = [](const std::string& t) {
        return "Unknown entity type: " + t + ". Use: contacts, invoices, employees, bank_accounts";
    };
    // "bills" and "transactions" run the whole invoice sync, so both invoice and bill are written.
    // Two values differ from the full run: the bill without a number reads "Bill ?", and emp-1's
    // start date is left null. "payroll_runs" is refused although the full run syncs that kind.
    const std::vector<Case> cases = {
        {"contacts", "3", "SELECT vendor_name, ifnull(payment_terms, 'null') FROM vendors",
         {"Harbour Supplies|null"}},
        {"bills", "2", "SELECT xero_invoice_id, description FROM transactions ORDER BY xero_invoice_id",
         {"bill-1|Bill ?", "inv-1|Invoice INV-0042"}},
        {"transactions", "2", "SELECT COUNT(*) FROM transactions", {"2"}},
        {"employees", "2", "SELECT xero_employee_id, pay_rate, ifnull(start_date, 'null') FROM employees ORDER BY 1",
         {"emp-1|32.5|null", "emp-2|28|null"}},
        {"bank_accounts", "1", "SELECT account_name, current_balance FROM bank_accounts", {"Cheque|1234.56"}},
        {"Contacts", unknown_for("Contacts"), "SELECT COUNT(*) FROM customers", {"0"}},
        {"payroll_runs", unknown_for("payroll_runs"), "SELECT COUNT(*) FROM payroll_runs", {"0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        SyncFixture f;
        auto n = f.entity(c.type);
        // Count and error text share one column, so a refused kind and a successful one go through
        // the same check.
        EXPECT_EQ(n ? std::to_string(*n) : n.error(), c.answer);
        EXPECT_EQ(f.rows(c.table_check), c.expected);
        // No refresh, no log row, no closing steps.
        EXPECT_TRUE(f.xero.requests_to("/connect/token").empty());
        EXPECT_EQ(f.one("SELECT COUNT(*) FROM xero_sync_log"), "0");
        EXPECT_EQ(f.one("SELECT ifnull(last_synced_at, 'null') FROM business"), "null");
        EXPECT_EQ(f.one("SELECT COUNT(*) FROM employee_cost_breakdown"), "0");
    }
}

// An entity sync hands back the bare error text, where the full run puts the kind's name in front.
TEST(XeroEntitySync, FailuresAnswerWithoutPrefix) {
    {
        SCOPED_TRACE("expired token: no refresh, nothing written");
        SyncFixture f;
        f.xero.script(kContacts, {Reply::text(401, "")});
        auto n = f.entity("contacts");
        EXPECT_EQ(n ? "ok" : n.error(), kExpired);
        EXPECT_EQ(f.one("SELECT COUNT(*) FROM customers"), "0");
        // The 401 is reported as it is; the sync doesn't refresh the token and try again.
        EXPECT_TRUE(f.xero.requests_to("/connect/token").empty());
    }
    {
        SCOPED_TRACE("bank summary fails: accounts written with balance 0");
        SyncFixture f;
        f.xero.script(kBankSummary, {Reply::text(500, "boom")});
        ::testing::internal::CaptureStderr();
        auto n = f.entity("bank_accounts");
        // The full run prints a "[Sync]" line for this failure, but the entity sync leaves no
        // trace of it: the answer is a normal count.
        EXPECT_EQ(::testing::internal::GetCapturedStderr().find("[Sync]"), std::string::npos);
        EXPECT_EQ(n ? std::to_string(*n) : n.error(), "1");
        // Because the count looks like a success, this zero balance is the one sign that the
        // summary was lost.
        EXPECT_EQ(f.one("SELECT current_balance FROM bank_accounts"), "0");
    }
    {
        SCOPED_TRACE("no link: the loader's text, whatever the kind");
        SyncFixture f;
        f.rows("DELETE FROM xero_tokens RETURNING id");
        // The unknown kind gets the same answer as the known one, so the tokens are loaded before
        // the kind is checked.
        for (const char* type : {"contacts", "nonsense"}) {
            auto n = f.entity(type);
            EXPECT_EQ(n ? "ok" : n.error(), "No Xero tokens found — connect to Xero first");
        }
        // Called directly because full() would throw here. A failed refresh ends the run with an
        // error instead of becoming one of its error lines.
        auto full = run_xero_full_sync(f.db, f.keychain, f.api, f.clock);
        EXPECT_EQ(full ? "ok" : full.error(),
                  "Token refresh failed: No Xero tokens found: Query returned no rows");
        // Covers the entity syncs and the full run: without a link none of them gets as far as
        // asking for contacts.
        EXPECT_TRUE(f.xero.requests_to(kContacts).empty());
    }
}

}  // namespace
}  // namespace vantrel
