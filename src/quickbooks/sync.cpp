/*
 * Copies QuickBooks data into the local database, either all kinds in one run or one kind by name.
 * Both runs first refresh the tokens, then load them from the database, fetch over the API and
 * pass the lists to the writers. They differ in how they fail: the full run collects the failure
 * of each kind and carries on, while the single run returns the first failure as its answer. The
 * access token and realm id are read once after the refresh and serve all fetches of that run.
 */
#include "quickbooks/sync.hpp"

#include <utility>

#include <fmt/format.h>

#include "accounting/after_sync.hpp"
#include "database/connection.hpp"
#include "quickbooks/writers.hpp"
#include "services/clock.hpp"
#include "services/credential_store.hpp"

namespace vantrel {

namespace {

template <class T>
using Fetched = std::expected<std::vector<T>, std::string>;

// Every run starts with a refresh, so even one that fails later has rotated the stored tokens.
std::expected<void, std::string> refresh(DatabaseConnection& db, CredentialStore& keychain, const Clock& clock) {
    // Success carries nothing back: the new tokens are in the database, and the caller has to load
    // them from there after this returns.
    if (auto r = refresh_qbo_token(db, keychain, clock); !r)
        return std::unexpected(fmt::format("Token refresh failed: {}", r.error()));
    return {};
}

// One kind of the full sync's write phase: a failed fetch or writer names the kind in `errors`
// and leaves its count at 0, whatever the writer had written before it failed.
template <class T, class Writer>
std::uint32_t write_kind(std::string_view label, const Fetched<T>& fetched, std::vector<std::string>& errors,
                         Writer&& writer) {
    // The writer is not called for a failed fetch. If bills fail with `timeout`, `errors` gains
    // `Bills: timeout`, the count is 0 and the next kind still runs.
    if (!fetched) {
        errors.push_back(fmt::format("{}: {}", label, fetched.error()));
        return 0;
    }
    auto written = writer(*fetched);
    if (!written) {
        errors.push_back(fmt::format("{}: {}", label, written.error()));
        return 0;
    }
    return *written;
}

}  // namespace

// For callers that do not hold the database lock. The guard lives until the return, so the whole
// read happens under it.
std::expected<QboTokens, std::string> load_qbo_tokens_locked(const DatabaseConnection& db, const TokenKey& key) {
    auto guard = db.lock();
    if (!guard) return std::unexpected(database_lock_error(guard.error()));
    return load_qbo_tokens(guard->connection(), key);
}

std::expected<QboSyncContext, std::string> load_qbo_sync_context(const DatabaseConnection& db, const TokenKey& key) {
    auto guard = db.lock();
    if (!guard) return std::unexpected(database_lock_error(guard.error()));
    // Calls the plain loader, since the lock is already held here. The tokens and the business id
    // then come from one hold of the lock.
    auto tokens = load_qbo_tokens(guard->connection(), key);
    if (!tokens) return std::unexpected(database_error_text(std::move(tokens.error())));
    // The first row as the database returns it: the id only labels the sync-log rows.
    auto business_id = guard->connection().query_value<std::string>("SELECT id FROM business LIMIT 1");
    // A database without a business row stops the full sync here, before a single fetch.
    if (!business_id) return std::unexpected(database_error(business_id.error()));
    return QboSyncContext{std::move(tokens->access_token), std::move(tokens->realm_id), std::move(*business_id)};
}

std::expected<QboSyncResult, std::string> run_qbo_full_sync(DatabaseConnection& db, CredentialStore& keychain,
                                                            const QboApi& api, const Clock& clock) {
    // This and the context load are the two failures that end a full sync with an error. Later
    // ones are reported inside the result, so a caller has to look at `errors` even on success.
    if (auto r = refresh(db, keychain, clock); !r) return std::unexpected(std::move(r.error()));
    // Has to follow the refresh: a context loaded before it would carry the tokens that the
    // refresh replaced.
    auto ctx = load_qbo_sync_context(db, qbo_token_key(keychain, WhenMissing::Fail));
    if (!ctx) return std::unexpected(std::move(ctx.error()));

    // Every fetch ends before the first write, and none holds the lock.
    const auto& token = ctx->access_token;
    const auto& realm = ctx->realm_id;
    // Each result is kept as it is, error included, and is first examined in write_kind. A failed
    // customer fetch therefore does not stop the vendor fetch.
    auto customers = fetch_qbo_customers(api, token, realm);
    auto vendors = fetch_qbo_vendors(api, token, realm);
    auto invoices = fetch_qbo_invoices(api, token, realm);
    auto bills = fetch_qbo_bills(api, token, realm);
    auto employees = fetch_qbo_employees(api, token, realm);
    auto accounts = fetch_qbo_bank_accounts(api, token, realm);

    // Customers and vendors go first, so that invoices and bills find them to link to.
    const std::string_view business = ctx->business_id;
    QboSyncResult result;
    result.customers_synced = write_kind("Customers", customers, result.errors, [&](const auto& list) {
        return sync_qbo_customers(db, business, list, clock);
    });
    result.vendors_synced = write_kind("Vendors", vendors, result.errors, [&](const auto& list) {
        return sync_qbo_vendors(db, business, list, clock);
    });
    // Still runs when the customer step failed, so it links against whatever customers the
    // database already holds.
    result.invoices_synced = write_kind("Invoices", invoices, result.errors, [&](const auto& list) {
        return sync_qbo_invoices(db, business, list, clock);
    });
    result.bills_synced = write_kind("Bills", bills, result.errors, [&](const auto& list) {
        return sync_qbo_bills(db, business, list, clock);
    });
    result.employees_synced = write_kind("Employees", employees, result.errors, [&](const auto& list) {
        return sync_qbo_employees(db, business, list, clock);
    });
    result.bank_accounts_synced = write_kind("Bank accounts", accounts, result.errors, [&](const auto& list) {
        return sync_qbo_bank_accounts(db, business, list, clock);
    });

    // Both run whatever happened above; their failures do not change the answer.
    (void)recompute_customer_aggregates(db);
    (void)mark_business_synced(db, clock);
    // A success even when all six kinds failed: the counts are then 0 and `errors` has six
    // entries.
    return result;
}

std::expected<std::uint32_t, std::string> run_qbo_entity_sync(std::string_view entity_type, DatabaseConnection& db,
                                                               CredentialStore& keychain, const QboApi& api,
                                                               const Clock& clock) {
    // Runs before the entity name is looked at, so an unknown name still costs a refresh.
    if (auto r = refresh(db, keychain, clock); !r) return std::unexpected(std::move(r.error()));
    auto tokens = load_qbo_tokens_locked(db, qbo_token_key(keychain, WhenMissing::Fail));
    if (!tokens) return std::unexpected(std::move(tokens.error()));

    // References into `tokens`, which must stay alive and unmoved until the last fetch.
    const auto& token = tokens->access_token;
    const auto& realm = tokens->realm_id;
    // A fetch or writer failure is the answer as it is, without a label.
    auto fetch_and_write = [&](auto fetched, auto write) -> std::expected<std::uint32_t, std::string> {
        if (!fetched) return std::unexpected(std::move(fetched.error()));
        return write(*fetched);
    };
    // Names are compared exactly, case included: `Customers` does not match and ends at the error
    // below.
    if (entity_type == "customers")
        return fetch_and_write(fetch_qbo_customers(api, token, realm),
                               [&](const auto& list) { return sync_qbo_customers(db, list, clock); });
    if (entity_type == "vendors")
        return fetch_and_write(fetch_qbo_vendors(api, token, realm),
                               [&](const auto& list) { return sync_qbo_vendors(db, list, clock); });
    // Three names for one operation: asking for invoices also brings in the bills. Both lists must
    // arrive before the writer runs, so a failed bill fetch means the fetched invoices are not
    // written either.
    if (entity_type == "invoices" || entity_type == "bills" || entity_type == "transactions") {
        auto invoices = fetch_qbo_invoices(api, token, realm);
        if (!invoices) return std::unexpected(std::move(invoices.error()));
        auto bills = fetch_qbo_bills(api, token, realm);
        if (!bills) return std::unexpected(std::move(bills.error()));
        return sync_qbo_transactions(db, *invoices, *bills, clock);
    }
    if (entity_type == "employees")
        return fetch_and_write(fetch_qbo_employees(api, token, realm),
                               [&](const auto& list) { return sync_qbo_employees(db, list, clock); });
    // The writers called in this function take no business id, unlike those of the full sync, so
    // the run loads just the tokens and not the whole context.
    if (entity_type == "bank_accounts")
        return fetch_and_write(fetch_qbo_bank_accounts(api, token, realm),
                               [&](const auto& list) { return sync_qbo_bank_accounts(db, list, clock); });
    return std::unexpected(fmt::format(
        "Unknown entity type: {}. Use: customers, vendors, invoices, employees, bank_accounts", entity_type));
}

}  // namespace vantrel
