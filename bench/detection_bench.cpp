// Proposals for a stored import of 1,000,000 rows of a wide online-shop export (36 columns, as a
// shop writes its orders). The goal: well under a second beyond reading the import, whatever its
// size, since the evidence of each column's values comes from a bounded number of rows.
//   range 0: names vary, dates settle at once (a day above 12 early on);
//   range 1: the weak "Name" column holds one value for 100,000 rows and every date reads either
//            way round, so detection reads on for a second value and for the dates' order (the
//            dates to the end of the import).

#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>

#include <fmt/format.h>

#include "bench_support.hpp"
#include "commands/imports.hpp"
#include "database/connection.hpp"
#include "records/record_queries.hpp"

namespace {

using namespace vantrel;
using bench::open_or_throw;
using bench::TempFolder;

constexpr int kRows = 1'000'000;

const char* const kColumns =
    R"(["Name","Email","Financial Status","Paid at","Fulfillment Status","Fulfilled at","Accepts Marketing",)"
    R"("Currency","Subtotal","Shipping","Taxes","Total","Discount Code","Discount Amount","Shipping Method",)"
    R"("Created at","Lineitem quantity","Lineitem name","Lineitem price","Lineitem sku",)"
    R"("Lineitem requires shipping","Lineitem taxable","Lineitem fulfillment status","Billing Name",)"
    R"("Billing City","Billing Province","Billing Phone","Shipping Name","Shipping Province","Notes",)"
    R"("Payment Method","Refunded Amount","Vendor","Id","Tags","Source"])";

std::string make_rows(bool slow) {
    static const char* const items[] = {"Linen Apron", "Tea Towel Set", "Beeswax Wraps", "Napkins x4", "Table Runner"};
    static const char* const states[] = {"NSW", "VIC", "QLD", "WA", "SA"};
    std::string json = "[";
    for (int i = 0; i < kRows; ++i) {
        const int day = slow ? i % 12 + 1 : i % 28 + 1, month = i % 12 + 1;
        const std::string date = fmt::format("{:02}/{:02}/2026 10:{:02}", day, month, i % 60);
        const std::string buyer = slow && i < 100'000 ? "Harbour Linen" : fmt::format("Buyer {}", i % 5000);
        const double price = 20.0 + (i % 50);
        fmt::format_to(std::back_inserter(json),
                       R"({}["#{}","b{}@example.com","paid","{}","fulfilled","{}","yes","AUD","{:.2f}","9.95",)"
                       R"("{:.2f}","{:.2f}","","0.00","Standard","{}","1","{}","{:.2f}","SKU-{}","true","true",)"
                       R"("fulfilled","{}","Sydney","{}","0412 345 678","{}","{}","","Shopify Payments","0.00",)"
                       R"("Harbour Linen","55{}","","web"])",
                       i == 0 ? "" : ",", 1000 + i, i % 5000, date, date, price, price / 11, price + 9.95, date,
                       items[i % 5], price, i % 5, buyer, states[i % 5], buyer, states[i % 5], 10'000'000 + i);
    }
    json += "]";
    return json;
}

void BM_DetectWideExport(benchmark::State& state) {
    TempFolder dir;
    auto db = open_or_throw(dir / "vantrel.db");
    if (!insert_import(db, "bench", "orders_export.csv", "2026-01-01T00:00:00+00:00", kRows, kColumns,
                       make_rows(state.range(0) == 1)))
        throw std::runtime_error("storing the import failed");
    for (auto _ : state) {
        auto detected = detect_columns("bench", db);
        if (!detected) throw std::runtime_error(detected.error().text);
        if (detected->size() != 36) throw std::runtime_error("a column is missing");
        benchmark::DoNotOptimize(detected->size());
    }
    state.counters["rows"] = kRows;
}
BENCHMARK(BM_DetectWideExport)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
