/*
 * Fetches Xero's records and hands them to the writers, either all kinds in one run or one kind
 * chosen by name. Both entry points first load an XeroSyncContext, which carries the access token,
 * the organisation, the business and the invoice watermark into the fetches. Invoices are fetched
 * from the watermark on, and it moves forward only after they have been written. The full run
 * refreshes the tokens first and gathers failures by kind, while the single run returns its
 * failure directly.
 */
#include "xero/sync.hpp"

#include <fmt/format.h>

#include <cstdio>

#include "accounting/after_sync.hpp"
#include "workforce/true_cost.hpp"
#include "database/connection.hpp"
#include "records/timestamp.hpp"
#include "services/clock.hpp"
#include "services/credential_store.hpp"
#include "oauth/token_seal.hpp"
#include "xero/tokens.hpp"
#include "xero/writers.hpp"

namespace vantrel {

namespace {

// Used as a format string through fmt::runtime, so the compiler does not check it. It must keep
// one placeholder for the one argument; a second would make formatting throw.
constexpr std::string_view kUnknownEntityType =
    "Unknown entity type: {}. Use: contacts, invoices, employees, bank_accounts";

std::string now_text(const Clock& clock) { return format_rfc3339_utc(clock.now()); }

// Only the first earnings line counts: a rate that stands only on the second line gives false,
// which costs one more request. A rate of 0 still counts as present. The tests run in this order
// because each one makes the next access valid.
bool has_pay_rate(const XeroPayrollEmployee& e) {
    return e.pay_template && e.pay_template->earnings_lines && !e.pay_template->earnings_lines->empty() &&
           e.pay_template->earnings_lines->front().rate_per_unit.has_value();
}

// The invoices changed since the watermark, and the time the fetch began: the next watermark once
// they are written.
struct InvoiceFetch {
    std::expected<std::vector<XeroInvoice>, std::string> invoices;
    std::string started_at;
};

InvoiceFetch fetch_invoices_since_watermark(const XeroApi& api, const XeroSyncContext& ctx, const Clock& clock) {
    // Read before the request goes out. If a fetch runs from 10:00:00 to 10:00:20 and an invoice
    // changes at 10:00:10 after its page was read, a watermark of 10:00:00 brings it in next time;
    // one of 10:00:20 would skip it.
    std::string started_at = now_text(clock);
    return {fetch_xero_invoices(api, ctx.access_token, ctx.tenant_id, ctx.invoices_modified_since),
            std::move(started_at)};
}

// A watermark that cannot be stored only costs the next run a wider fetch.
void keep_watermark(DatabaseConnection& db, const XeroSyncContext& ctx, const InvoiceFetch& fetch) {
    (void)advance_xero_invoice_watermark(db, ctx.business_id, ctx.tenant_id, fetch.started_at);
}

}  // namespace

std::expected<XeroSyncContext, std::string> load_xero_sync_context(DatabaseConnection& db, CredentialStore& keychain) {
    // The key is fetched before the database lock is taken, so other users of the database do not
    // wait on the keychain.
    const TokenKey key = xero_token_key(keychain, WhenMissing::Fail);
    return db.with_lock([&](Connection& conn) -> std::expected<XeroSyncContext, std::string> {
        auto tokens = load_xero_tokens(conn, key);
        if (!tokens) return std::unexpected(std::move(tokens.error()));
        XeroSyncContext ctx;
        ctx.access_token = std::move(tokens->access_token);
        ctx.tenant_id = std::move(tokens->tenant_id);
        auto business_id = conn.query_value<std::string>("SELECT id FROM business LIMIT 1");
        if (!business_id) return std::unexpected(database_error(business_id.error()));
        ctx.business_id = std::move(*business_id);
        auto marks = conn.query_optional(
            "SELECT last_synced_at, xero_invoice_watermark, xero_invoice_watermark_tenant FROM business WHERE id = ?1",
            [](Row& r) {
                // A column that cannot be read as text is treated like a null one, so it does not
                // fail the whole context.
                auto text = [&](int i) {
                    auto v = r.try_get<std::optional<std::string>>(i);
                    return v ? *v : std::nullopt;
                };
                return std::tuple(text(0), text(1), text(2));
            },
            ctx.business_id);
        // A failed query or a missing row is no error here: the context goes on without a
        // watermark, and the invoice fetch is then not narrowed.
        if (marks && *marks) {
            // Bound by reference so the strings can be moved out. A null watermark_tenant never
            // equals the organisation's id, and a failed EXISTS query counts as 0; in both cases
            // the watermark is left out.
            auto& [last_synced_at, watermark, watermark_tenant] = **marks;
            ctx.last_synced_at = std::move(last_synced_at);
            // A watermark of another organisation says nothing about this one's invoices, and one
            // whose invoices have since been cleared away would keep them from coming back.
            if (watermark && watermark_tenant == ctx.tenant_id &&
                conn.query_value<std::int64_t>(
                        "SELECT EXISTS (SELECT 1 FROM transactions WHERE xero_invoice_id IS NOT NULL)")
                        .value_or(0) != 0)
                ctx.invoices_modified_since = std::move(watermark);
        }
        return ctx;
    });
}

// Sends one request for each employee without a rate, one after another: with 40 employees of whom
// 35 lack a rate, that is 35 requests. A failed request leaves that employee as the list gave it
// and is not reported.
void complete_xero_pay_templates(const XeroApi& api, std::string_view token, std::string_view tenant_id,
                                 std::vector<XeroPayrollEmployee>& employees) {
    for (auto& employee : employees) {
        if (has_pay_rate(employee)) continue;
        auto detail = fetch_xero_payroll_employee(api, token, tenant_id, employee.employee_id);
        if (detail && *detail) employee.pay_template = std::move((*detail)->pay_template);
    }
}

// The time and the organisation are set in one statement, so a stored watermark cannot be paired
// with the wrong organisation; load_xero_sync_context compares the two before using it.
std::expected<void, std::string> advance_xero_invoice_watermark(DatabaseConnection& db, std::string_view business_id,
                                                                std::string_view tenant_id,
                                                                std::string_view fetch_started_at) {
    return db.with_lock([&](Connection& conn) -> std::expected<void, std::string> {
        if (auto r = conn.execute(
                "UPDATE business SET xero_invoice_watermark = ?1, xero_invoice_watermark_tenant = ?2 WHERE id = ?3",
                fetch_started_at, tenant_id, business_id);
            !r)
            return std::unexpected(database_error(r.error()));
        return {};
    });
}

// Returns an error only when the token refresh or the context fails. Later failures are collected
// in the result's errors, so a caller must read that list even when a value comes back.
std::expected<XeroSyncResult, std::string> run_xero_full_sync(DatabaseConnection& db, CredentialStore& keychain,
                                                              const XeroApi& api, const Clock& clock) {
    // The refreshed tokens are stored; the context reads them back.
    if (auto refreshed = refresh_xero_token(db, keychain, clock); !refreshed)
        return std::unexpected(fmt::format("Token refresh failed: {}", refreshed.error()));

    // The business, the organisation and the access token the sync runs with.
    auto loaded = load_xero_sync_context(db, keychain);
    if (!loaded) return std::unexpected(std::move(loaded.error()));
    const XeroSyncContext& ctx = *loaded;

    // One request at a time; every outcome is kept until its turn to be written.
    auto contacts = fetch_xero_contacts(api, ctx.access_token, ctx.tenant_id);
    auto invoices = fetch_invoices_since_watermark(api, ctx, clock);
    auto employees = fetch_xero_payroll_employees(api, ctx.access_token, ctx.tenant_id);
    auto pay_runs = fetch_xero_pay_runs(api, ctx.access_token, ctx.tenant_id);
    auto accounts = fetch_xero_accounts(api, ctx.access_token, ctx.tenant_id);
    auto balances = fetch_xero_bank_summary(api, ctx.access_token, ctx.tenant_id);
    // Logged at once because the result does not always carry it: when the accounts fail too, only
    // their error is listed.
    if (!balances) std::fprintf(stderr, "[Sync] BankSummary failed: %s\n", balances.error().c_str());

    // Each kind is written in turn; a failure is noted in the result and the others go on.
    XeroSyncResult result;
    // Adds one line per failure: the prefix Contacts with the text timeout gives "Contacts:
    // timeout". Inside this function the lambda hides any outer function named fail.
    auto fail = [&](std::string_view prefix, const std::string& text) {
        result.errors.push_back(fmt::format("{}: {}", prefix, text));
    };

    if (!contacts) {
        fail("Contacts", contacts.error());
    } else if (auto n = sync_xero_contacts(db, *contacts, ctx.business_id, clock); !n) {
        fail("Contacts", n.error());
    } else {
        result.contacts_synced = *n;
    }

    if (!invoices.invoices) {
        fail("Invoices", invoices.invoices.error());
    } else if (auto n = sync_xero_invoices(db, *invoices.invoices, ctx.business_id, clock); !n) {
        fail("Invoices", n.error());
    } else {
        result.invoices_synced = n->sales_invoices;
        result.bills_synced = n->bills;
        // Reached only after the invoices were written. After a failed fetch or write the old
        // watermark stays, so the next run asks for the same changes again.
        keep_watermark(db, ctx, invoices);
    }

    if (!employees) {
        fail("Employees", employees.error());
    } else {
        // Must come before the write, since the writer gets its pay templates from this vector.
        complete_xero_pay_templates(api, ctx.access_token, ctx.tenant_id, *employees);
        if (auto n = sync_xero_employees(db, *employees, ctx.business_id, clock); !n) fail("Employees", n.error());
        else result.employees_synced = *n;
    }

    if (!pay_runs) {
        fail("Payroll", pay_runs.error());
    } else if (auto n = sync_xero_pay_runs(db, *pay_runs, ctx.business_id, clock); !n) {
        fail("Payroll", n.error());
    } else {
        result.payroll_runs_synced = *n;
    }

    // The balances' failure is told on its own only when the accounts it belongs to were written.
    bool bank_accounts_failed = true;
    if (!accounts) {
        fail("Bank accounts", accounts.error());
    } else if (auto n = sync_xero_bank_accounts(db, *accounts, ctx.business_id, balances ? *balances : XeroBankBalances{},
                                                clock);
               !n) {
        fail("Bank accounts", n.error());
    } else {
        result.bank_accounts_synced = *n;
        bank_accounts_failed = false;
    }

    // If both requests fail, only "Bank accounts" is listed; if the accounts were written without
    // balances, "Bank summary" is listed and bank_accounts_synced still holds their count.
    if (!balances && !bank_accounts_failed) fail("Bank summary", balances.error());

    // These run whatever failed above: customers' totals, the time of the last sync and, when staff
    // or pay runs came in, every employee's true cost.
    (void)recompute_customer_aggregates(db);
    (void)mark_business_synced(db, clock);
    if (result.employees_synced != 0 || result.payroll_runs_synced != 0) (void)recalculate_all_true_costs_locked(db, clock);

    return result;
}

// Returns the number the writer reports for one kind. Unlike the full run, it does not refresh the
// tokens, recompute the totals or mark the business as synced itself.
std::expected<std::uint32_t, std::string> run_xero_entity_sync(std::string_view entity_type, DatabaseConnection& db,
                                                               CredentialStore& keychain, const XeroApi& api,
                                                               const Clock& clock) {
    // The context comes first: without a link every kind fails alike.
    auto loaded = load_xero_sync_context(db, keychain);
    if (!loaded) return std::unexpected(std::move(loaded.error()));
    const XeroSyncContext& ctx = *loaded;

    if (entity_type == "contacts") {
        auto contacts = fetch_xero_contacts(api, ctx.access_token, ctx.tenant_id);
        if (!contacts) return std::unexpected(std::move(contacts.error()));
        return sync_xero_contacts_entity(db, *contacts, clock);
    }
    // Three names lead to the same work because invoices and bills come from one fetch and share
    // one watermark; asking for bills therefore brings in sales invoices too.
    if (entity_type == "invoices" || entity_type == "bills" || entity_type == "transactions") {
        auto fetch = fetch_invoices_since_watermark(api, ctx, clock);
        if (!fetch.invoices) return std::unexpected(std::move(fetch.invoices.error()));
        auto n = sync_xero_invoices_entity(db, *fetch.invoices, clock);
        // n may hold an error, and then the watermark stays where it was, so the next fetch covers
        // the same changes.
        if (n) keep_watermark(db, ctx, fetch);
        return n;
    }
    if (entity_type == "employees") {
        auto employees = fetch_xero_payroll_employees(api, ctx.access_token, ctx.tenant_id);
        if (!employees) return std::unexpected(std::move(employees.error()));
        complete_xero_pay_templates(api, ctx.access_token, ctx.tenant_id, *employees);
        return sync_xero_employees_entity(db, *employees, clock);
    }
    if (entity_type == "bank_accounts") {
        auto accounts = fetch_xero_accounts(api, ctx.access_token, ctx.tenant_id);
        if (!accounts) return std::unexpected(std::move(accounts.error()));
        auto balances = fetch_xero_bank_summary(api, ctx.access_token, ctx.tenant_id);
        // A failed summary does not stop the accounts: they are written with an empty set of
        // balances, and the returned count does not show the difference.
        return sync_xero_bank_accounts_entity(db, *accounts, balances ? *balances : XeroBankBalances{}, clock);
    }
    // An unknown name gets here only after the context has loaded, so without stored tokens the
    // caller sees that error first. Nothing has been fetched or written by then.
    return std::unexpected(fmt::format(fmt::runtime(kUnknownEntityType), entity_type));
}

}  // namespace vantrel
