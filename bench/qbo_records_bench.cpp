// Reading one full QuickBooks answer page (1000 invoices, each with its references, two lines and
// the members the service sends that we skip) into records: the cost a sync pays per request on
// top of the network. nlohmann's document parse of the same text stands beside it for scale.

#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "quickbooks/records.hpp"

namespace {

using namespace vantrel;

// Builds the page text by appending one object per invoice. The adjacent raw literals join into a
// single format string, so each doubled brace comes out as one JSON brace and only the
// single-brace fields take arguments. Ids start at 1, while customer numbers repeat after 300, so
// many invoices share a customer. For i = 301 the invoice has Id 302, DocNumber 1301, Customer 1,
// a total of 93.50 and, as i is odd, a balance of 93.50; an even i gives a balance of 0.00.
std::string invoice_page(int count) {
    std::string out = R"({"QueryResponse":{"Invoice":[)";
    for (int i = 0; i < count; ++i) {
        if (i) out += ',';
        out += fmt::format(
            R"({{"AllowIPNPayment":false,"AllowOnlinePayment":false,"domain":"QBO","sparse":false,"Id":"{}",)"
            R"("SyncToken":"0","MetaData":{{"CreateTime":"2026-11-02T09:14:00-08:00","LastUpdatedTime":"2026-11-02T09:14:00-08:00"}},)"
            R"("CustomField":[],"DocNumber":"{}","TxnDate":"2026-11-02","CurrencyRef":{{"value":"AUD","name":"Australian Dollar"}},)"
            R"("LinkedTxn":[],"Line":[{{"Id":"1","LineNum":1,"Description":"Coffee beans 1kg","Amount":85.0,)"
            R"("DetailType":"SalesItemLineDetail","SalesItemLineDetail":{{"ItemRef":{{"value":"7","name":"Beans"}},"UnitPrice":42.5,"Qty":2}}}},)"
            R"({{"Amount":85.0,"DetailType":"SubTotalLineDetail","SubTotalLineDetail":{{}}}}],)"
            R"("TxnTaxDetail":{{"TotalTax":8.5}},"CustomerRef":{{"value":"{}","name":"Customer {}"}},)"
            R"("BillAddr":{{"Id":"2","Line1":"1 George St","City":"Sydney","PostalCode":"2000"}},)"
            R"("DueDate":"2026-12-02","TotalAmt":{:.2f},"ApplyTaxAfterDiscount":false,"PrintStatus":"NotSet",)"
            R"("EmailStatus":"NotSet","Balance":{:.2f}}})",
            i + 1, 1000 + i, i % 300, i % 300, 93.5 + (i % 7), static_cast<double>(i % 2) * 93.5);
    }
    // maxResults repeats the count, so the page's own figure agrees with the invoices in it.
    return out + R"(],"startPosition":1,"maxResults":)" + std::to_string(count) +
           R"(},"time":"2026-12-17T09:00:00.000-08:00"})";
}

// Built on the first call and kept, so both benchmarks read the very same bytes. Each calls this
// before its loop, which keeps the building out of the timing.
const std::string& page() {
    static const std::string text = invoice_page(1000);
    return text;
}

void BM_ReadQboInvoicePage(benchmark::State& state) {
    const std::string& text = page();
    for (auto _ : state) {
        auto read = read_qbo_page<QboInvoice>(text);
        // The failure test comes first, so size() is asked only of a page that was read. The 1000
        // must match the count given in page().
        if (!read || read->size() != 1000) throw std::runtime_error(read ? "short page" : read.error());
        benchmark::DoNotOptimize(read);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
    state.counters["page_bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_ReadQboInvoicePage)->Unit(benchmark::kMillisecond);

// Builds the whole document tree, skipped members included; parse throws on malformed text, so no
// result check is needed. As above, freeing the result at the end of each round is timed too.
void BM_NlohmannDocumentOfTheSamePage(benchmark::State& state) {
    const std::string& text = page();
    for (auto _ : state) {
        auto doc = nlohmann::json::parse(text);
        benchmark::DoNotOptimize(doc);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_NlohmannDocumentOfTheSamePage)->Unit(benchmark::kMillisecond);

}  // namespace
