// Reading one page of 10,000 Xero invoices (each with its contact and two line items, and the
// keys Xero sends that we skip) into records; the goal is at least 100 MB/s of JSON. nlohmann's
// document parse of the same text stands beside it for scale.

#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "xero/records.hpp"

namespace {

using namespace vantrel;

std::string invoice_page(int count) {
    std::string out = R"({"Id":"5b4a2f0e","Status":"OK","ProviderName":"Vantrel","DateTimeUTC":"\/Date(1739145600000)\/","Invoices":[)";
    for (int i = 0; i < count; ++i) {
        if (i) out += ',';
        out += fmt::format(
            R"({{"Type":"{}","InvoiceID":"{:08x}-0000-4000-8000-{:012x}","InvoiceNumber":"INV-{:05}",)"
            R"("Reference":"Order {}","Prepayments":[],"Overpayments":[],"AmountDue":{:.2f},"AmountPaid":{:.2f},)"
            R"("SentToContact":false,"CurrencyRate":1.0,"IsDiscounted":false,"HasAttachments":false,)"
            R"("Contact":{{"ContactID":"{:08x}-1111-4000-8000-000000000000","Name":"Customer \u00e9 {}","Addresses":[],"Phones":[]}},)"
            R"("DateString":"2025-02-10T00:00:00","Date":"\/Date(1739145600000+0000)\/",)"
            R"("DueDateString":"2025-03-10T00:00:00","DueDate":"\/Date(1741564800000+0000)\/",)"
            R"("Status":"AUTHORISED","LineAmountTypes":"Exclusive","LineItems":[)"
            R"({{"Description":"Coffee beans 1kg","UnitAmount":42.5,"TaxType":"OUTPUT","TaxAmount":4.25,"LineAmount":85.0,"AccountCode":"200","Tracking":[],"Quantity":2.0,"LineItemID":"li-{}-1"}},)"
            R"({{"Description":"Delivery","UnitAmount":15.0,"TaxType":"OUTPUT","TaxAmount":1.5,"LineAmount":15.0,"AccountCode":"260","Tracking":[],"Quantity":1.0,"LineItemID":"li-{}-2"}}],)"
            R"("SubTotal":100.0,"TotalTax":10.0,"Total":110.0,"UpdatedDateUTC":"\/Date(1739145600000+0000)\/","CurrencyCode":"AUD"}})",
            i % 3 ? "ACCREC" : "ACCPAY", i, i, i, i, 110.0 - (i % 7), static_cast<double>(i % 7), i % 500, i, i, i);
    }
    return out + "]}";
}

const std::string& page() {
    static const std::string text = invoice_page(10000);
    return text;
}

void BM_ReadInvoicePage(benchmark::State& state) {
    const std::string& text = page();
    for (auto _ : state) {
        auto read = read_xero_record<InvoicesResponse>(text);
        if (!read || read->invoices.size() != 10000) throw std::runtime_error(read ? "short page" : read.error());
        benchmark::DoNotOptimize(read);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
    state.counters["page_bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_ReadInvoicePage)->Unit(benchmark::kMillisecond);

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
