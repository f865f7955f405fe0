// Writing 50,000 Xero invoices (two thirds sales invoices, one third bills, spread over 5,000
// stored contacts) into a database file: first into empty tables (every one an INSERT), then the
// same list again (every one an UPDATE); and the 5,000 contacts themselves. The full sync has to write a business of this size in
// well under 10 s, with reading the pages taking most of it.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "bench_support.hpp"
#include "database/connection.hpp"
#include "services/clock.hpp"
#include "xero/records.hpp"
#include "xero/writers.hpp"

namespace {

using namespace vantrel;

const SystemClock kClock;
constexpr int kInvoices = 50000;
constexpr int kContacts = 5000;

std::string contact_id(int i) { return fmt::format("{:08x}-1111-4000-8000-000000000000", i); }

std::vector<XeroContact> contact_list() {
    std::vector<XeroContact> out;
    for (int i = 0; i < kContacts; ++i) {
        XeroContact c;
        c.contact_id = contact_id(i);
        c.name = fmt::format("Contact {}", i);
        c.is_customer = true;
        c.is_supplier = i % 2 == 0;
        out.push_back(std::move(c));
    }
    return out;
}

std::vector<XeroInvoice> invoice_list() {
    std::vector<XeroInvoice> out;
    out.reserve(kInvoices);
    for (int i = 0; i < kInvoices; ++i) {
        XeroInvoice inv;
        inv.invoice_id = fmt::format("{:08x}-0000-4000-8000-{:012x}", i, i);
        inv.invoice_number = fmt::format("INV-{:05}", i);
        inv.type = i % 3 ? "ACCREC" : "ACCPAY";
        inv.status = "AUTHORISED";
        inv.total = 110.0 - (i % 7);
        inv.date = "/Date(1739145600000+0000)/";
        inv.contact = XeroInvoiceContact{contact_id((i * 2) % kContacts), std::nullopt};
        out.push_back(std::move(inv));
    }
    return out;
}

using bench::TempFolder;

// A new database file holding the business.
DatabaseConnection empty_database(const TempFolder& folder, int n) {
    auto db = bench::open_or_throw(folder / fmt::format("vantrel-{}.db", n));
    {
        auto guard = db.lock();
        if (!guard || !guard->connection().execute_batch(
                          "INSERT INTO business (id, name, created_at, updated_at) VALUES ('b', 'Shop', 'x', 'x')"))
            throw std::runtime_error("business row");
    }
    return db;
}

// A new database file holding the business and its contacts.
DatabaseConnection fresh_database(const TempFolder& folder, int n) {
    auto db = empty_database(folder, n);
    if (auto written = sync_xero_contacts(db, contact_list(), "b", kClock); !written) throw std::runtime_error(written.error());
    return db;
}

void check(const std::expected<XeroInvoiceCounts, std::string>& counts) {
    if (!counts) throw std::runtime_error(counts.error());
    if (counts->total() != static_cast<std::uint32_t>(kInvoices)) throw std::runtime_error("short count");
}

void BM_WriteInvoicesIntoEmptyTables(benchmark::State& state) {
    const auto invoices = invoice_list();
    TempFolder folder;
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto db = fresh_database(folder, n++);
        state.ResumeTiming();
        check(sync_xero_invoices(db, invoices, "b", kClock));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kInvoices);
}
BENCHMARK(BM_WriteInvoicesIntoEmptyTables)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_WriteInvoicesAgainAsUpdates(benchmark::State& state) {
    const auto invoices = invoice_list();
    TempFolder folder;
    auto db = fresh_database(folder, 0);
    check(sync_xero_invoices(db, invoices, "b", kClock));
    for (auto _ : state) check(sync_xero_invoices(db, invoices, "b", kClock));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kInvoices);
}
BENCHMARK(BM_WriteInvoicesAgainAsUpdates)->Unit(benchmark::kMillisecond)->Iterations(3);

// The 5,000 contacts themselves (7,500 rows: every other one is also a supplier).
void BM_WriteContactsIntoEmptyTables(benchmark::State& state) {
    const auto contacts = contact_list();
    TempFolder folder;
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto db = empty_database(folder, n++);
        state.ResumeTiming();
        auto written = sync_xero_contacts(db, contacts, "b", kClock);
        if (!written || *written != kContacts * 3 / 2) throw std::runtime_error("contacts not written");
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kContacts);
}
BENCHMARK(BM_WriteContactsIntoEmptyTables)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
