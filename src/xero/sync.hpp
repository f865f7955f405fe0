#pragma once
// Copying a Xero organisation into the local tables: the full run behind `xero_sync_now` and the
// one-kind run behind `xero_sync_entity`. Requests go out one at a time and the database lock is
// taken per step, never across a request.
//
// Invoices are asked for by modification time. The time sent is the invoice watermark: the moment
// the last invoice fetch that was written whole began, kept per Xero organisation. It is apart
// from `last_synced_at`, which marks every full run's end even when its invoices failed (a run
// that sent that stamp next time would skip the invoices changed before it and never written).

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/connections.hpp"
#include "xero/api_client.hpp"
#include "xero/records.hpp"

namespace vantrel {

class Clock;
class CredentialStore;
class DatabaseConnection;

struct XeroSyncContext {
    std::string access_token;
    std::string tenant_id;
    std::string business_id;  // the first business row
    std::optional<std::string> last_synced_at;
    // The invoice watermark of this tenant; none when its invoices were never written whole or no
    // Xero invoice is stored any more.
    std::optional<std::string> invoices_modified_since;
};

// Tokens of the stored link, the first business row and its sync marks. The key is fetched from
// the credential store before the lock is taken.
std::expected<XeroSyncContext, std::string> load_xero_sync_context(DatabaseConnection& db, CredentialStore& keychain);

// Gives each employee whose listed pay template yields no rate the template of its detail record.
// A detail that cannot be fetched leaves the employee as listed.
void complete_xero_pay_templates(const XeroApi& api, std::string_view token, std::string_view tenant_id,
                                 std::vector<XeroPayrollEmployee>& employees);

// Records the invoice watermark for a tenant: `fetch_started_at` of a fetch written whole.
std::expected<void, std::string> advance_xero_invoice_watermark(DatabaseConnection& db, std::string_view business_id,
                                                                std::string_view tenant_id,
                                                                std::string_view fetch_started_at);

std::expected<XeroSyncResult, std::string> run_xero_full_sync(DatabaseConnection& db, CredentialStore& keychain,
                                                              const XeroApi& api, const Clock& clock);

std::expected<std::uint32_t, std::string> run_xero_entity_sync(std::string_view entity_type, DatabaseConnection& db,
                                                               CredentialStore& keychain, const XeroApi& api,
                                                               const Clock& clock);

}  // namespace vantrel
