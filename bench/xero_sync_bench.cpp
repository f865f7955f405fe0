// A full Xero sync of a large organisation from the loopback fake into a fresh database file:
// 5,000 contacts, 50,000 invoices (each with its contact and two line items), 200 payroll
// employees with a rate, 20 pay runs and 3 bank accounts. The goal is under 10 s for the whole
// run. Beside it, the two halves on their own: fetching and reading every page, and writing the
// records already in memory.

#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

#include "credential_test_support.hpp"
#include "bench_support.hpp"
#include "database/connection.hpp"
#include "fake_xero.hpp"
#include "services/clock.hpp"
#include "xero/sync.hpp"
#include "xero/tokens.hpp"
#include "xero/writers.hpp"

namespace {

using namespace vantrel;
using testsupport::FakeXero;
using testsupport::Reply;

constexpr int kContacts = 5000;
constexpr int kInvoices = 50000;
constexpr int kEmployees = 200;
constexpr int kPayRuns = 20;

std::vector<std::string> contacts() {
    std::vector<std::string> out;
    for (int i = 0; i < kContacts; ++i)
        out.push_back(fmt::format(
            R"({{"ContactID":"{:08x}-1111-4000-8000-000000000000","ContactStatus":"ACTIVE","Name":"Contact {}",)"
            R"("FirstName":"Sam","LastName":"Lee {}","EmailAddress":"c{}@example.com","IsSupplier":{},"IsCustomer":{},)"
            R"("DefaultCurrency":"AUD","Addresses":[{{"AddressType":"POBOX","City":"Sydney","PostalCode":"2000"}}],)"
            R"("Phones":[{{"PhoneType":"DEFAULT","PhoneNumber":"9555 {:04}"}},{{"PhoneType":"MOBILE"}}],)"
            R"("PaymentTerms":{{"Bills":{{"Day":30,"Type":"DAYSAFTERBILLDATE"}}}},"UpdatedDateUTC":"\/Date(1739145600000+0000)\/"}})",
            i, i, i, i, i % 4 == 0 ? "true" : "false", i % 4 != 0 ? "true" : "false", i % 10000));
    return out;
}

std::vector<std::string> invoices() {
    std::vector<std::string> out;
    for (int i = 0; i < kInvoices; ++i)
        out.push_back(fmt::format(
            R"({{"Type":"{}","InvoiceID":"{:08x}-0000-4000-8000-{:012x}","InvoiceNumber":"INV-{:05}",)"
            R"("Reference":"Order {}","AmountDue":{:.2f},"AmountPaid":{:.2f},"CurrencyRate":1.0,)"
            R"("Contact":{{"ContactID":"{:08x}-1111-4000-8000-000000000000","Name":"Contact {}"}},)"
            R"("DateString":"2025-02-10T00:00:00","Date":"\/Date(1739145600000+0000)\/",)"
            R"("DueDate":"\/Date(1741564800000+0000)\/","Status":"AUTHORISED","LineAmountTypes":"Exclusive","LineItems":[)"
            R"({{"Description":"Coffee beans 1kg","UnitAmount":42.5,"TaxType":"OUTPUT","LineAmount":85.0,"AccountCode":"200","Quantity":2.0}},)"
            R"({{"Description":"Delivery","UnitAmount":15.0,"TaxType":"OUTPUT","LineAmount":15.0,"AccountCode":"260","Quantity":1.0}}],)"
            R"("SubTotal":100.0,"TotalTax":10.0,"Total":110.0,"UpdatedDateUTC":"\/Date(1739145600000+0000)\/","CurrencyCode":"AUD"}})",
            i % 3 ? "ACCREC" : "ACCPAY", i, i, i, i, 110.0 - (i % 7), static_cast<double>(i % 7), i % kContacts,
            i % kContacts));
    return out;
}

std::vector<std::string> employees() {
    std::vector<std::string> out;
    for (int i = 0; i < kEmployees; ++i)
        out.push_back(fmt::format(
            R"({{"EmployeeID":"e{:07}","FirstName":"Alex","LastName":"Staff {}","Email":"e{}@example.com","Status":"ACTIVE",)"
            R"("StartDate":"\/Date(1539561600000+0000)\/","JobTitle":"Barista","Classification":"Level 2",)"
            R"("PayTemplate":{{"EarningsLines":[{{"EarningsRateId":"r1","RatePerUnit":{:.2f},"NumberOfUnits":38}}]}}}})",
            i, i, i, 28.0 + i % 10));
    return out;
}

std::vector<std::string> pay_runs() {
    std::vector<std::string> out;
    for (int r = 0; r < kPayRuns; ++r) {
        std::string slips;
        for (int i = 0; i < kEmployees; ++i) {
            if (i) slips += ',';
            slips += fmt::format(R"({{"EmployeeID":"e{:07}","GrossEarnings":1200,"Tax":200,"Super":138,"NetPay":1000}})", i);
        }
        out.push_back(fmt::format(
            R"({{"PayRunID":"pr-{}","PayRunStatus":"POSTED","PayRunPeriodStartDate":"\/Date(1738368000000+0000)\/",)"
            R"("PayRunPeriodEndDate":"\/Date(1739491200000+0000)\/","PaymentDate":"\/Date(1739577600000+0000)\/",)"
            R"("Wages":240000,"Tax":40000,"Super":27600,"NetPay":200000,"Payslips":[{}]}})",
            r, slips));
    }
    return out;
}

const char* kAccounts =
    R"({"Accounts":[{"AccountID":"a1","Name":"Cheque","Type":"BANK","Status":"ACTIVE","BankAccountNumber":"12-3456 7890"},)"
    R"({"AccountID":"a2","Name":"Savings","Type":"BANK","Status":"ACTIVE"},{"AccountID":"a3","Name":"Card","Type":"BANK"},)"
    R"({"AccountID":"s1","Name":"Sales","Type":"REVENUE"}]})";
const char* kBankSummary =
    R"({"Reports":[{"Rows":[{"RowType":"Section","Rows":[{"RowType":"Row","Cells":[{"Value":"Cheque","Attributes":[{"Id":"account","Value":"a1"}]},{},{},{},{"Value":"1,234.56"}]}]}]}]})";

struct Organisation {
    FakeXero xero;
    XeroApi api;

    Organisation() {
        const XeroEndpoints endpoints{xero.base_url(), xero.base_url(), xero.base_url()};
        set_xero_endpoints_for_testing(endpoints);
        api.endpoints = endpoints;
        xero.pages("/api.xro/2.0/Contacts", "Contacts", contacts());
        xero.pages("/api.xro/2.0/Invoices", "Invoices", invoices());
        xero.pages("/payroll.xro/1.0/Employees", "Employees", employees());
        xero.pages("/payroll.xro/1.0/PayRuns", "PayRuns", pay_runs());
        xero.script("/api.xro/2.0/Accounts", {Reply::json(200, kAccounts)});
        xero.script("/api.xro/2.0/Reports/BankSummary", {Reply::json(200, kBankSummary)});
    }
};

Organisation& organisation() {
    static Organisation org;
    return org;
}

const SystemClock kClock;

// A fresh database file with a stored link.
struct FreshStore {
    bench::TempFolder dir;  // declared first: the database is closed before its folder goes
    credtest::MemoryCredentialStore keychain;
    std::optional<DatabaseConnection> db;

    FreshStore() {
        db.emplace(bench::open_or_throw(dir / "vantrel.db"));
        auto linked = store_xero_connection(*db, keychain, kClock, XeroTokenResponse{"a", "r", 1800, "Bearer"},
                                            XeroTenant{"tenant-1", "Harbour Cafe", "org-1"});
        if (!linked) throw std::runtime_error(linked.error());
    }
};

void check(const XeroSyncResult& r) {
    if (!r.errors.empty()) throw std::runtime_error(r.errors.front());
    if (r.invoices_synced + r.bills_synced != kInvoices || r.employees_synced != kEmployees)
        throw std::runtime_error("short sync");
}

void BM_FullSync(benchmark::State& state) {
    auto& org = organisation();
    for (auto _ : state) {
        state.PauseTiming();
        auto store = std::make_unique<FreshStore>();
        state.ResumeTiming();
        auto result = run_xero_full_sync(*store->db, store->keychain, org.api, kClock);
        if (!result) throw std::runtime_error(result.error());
        check(*result);
        state.PauseTiming();
        store.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FullSync)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

struct Fetched {
    std::vector<XeroContact> contacts;
    std::vector<XeroInvoice> invoices;
    std::vector<XeroPayrollEmployee> employees;
    std::vector<XeroPayRun> pay_runs;
    std::vector<XeroAccount> accounts;
    XeroBankBalances balances;
};

Fetched fetch_all(const XeroApi& api) {
    auto must = [](auto r) {
        if (!r) throw std::runtime_error(r.error());
        return std::move(*r);
    };
    return {must(fetch_xero_contacts(api, "a", "tenant-1")),
            must(fetch_xero_invoices(api, "a", "tenant-1", std::nullopt)),
            must(fetch_xero_payroll_employees(api, "a", "tenant-1")),
            must(fetch_xero_pay_runs(api, "a", "tenant-1")),
            must(fetch_xero_accounts(api, "a", "tenant-1")),
            must(fetch_xero_bank_summary(api, "a", "tenant-1"))};
}

void BM_FetchAndRead(benchmark::State& state) {
    auto& org = organisation();
    for (auto _ : state) benchmark::DoNotOptimize(fetch_all(org.api));
}
BENCHMARK(BM_FetchAndRead)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_WriteOnly(benchmark::State& state) {
    const Fetched data = fetch_all(organisation().api);
    for (auto _ : state) {
        state.PauseTiming();
        auto store = std::make_unique<FreshStore>();
        auto& db = *store->db;
        state.ResumeTiming();
        if (!sync_xero_contacts(db, data.contacts, "b", kClock) || !sync_xero_invoices(db, data.invoices, "b", kClock) ||
            !sync_xero_employees(db, data.employees, "b", kClock) || !sync_xero_pay_runs(db, data.pay_runs, "b", kClock) ||
            !sync_xero_bank_accounts(db, data.accounts, "b", data.balances, kClock))
            throw std::runtime_error("a writer failed");
        state.PauseTiming();
        store.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_WriteOnly)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
