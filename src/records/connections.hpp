#pragma once
// Records of the accounting connections and syncs as the page receives them.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ipc/record.hpp"

namespace vantrel {

// The authorisation address the page opens in the browser (Xero and QuickBooks).
struct AuthUrlResponse {
    std::string auth_url;
};
VANTREL_RECORD(AuthUrlResponse, VANTREL_FIELD(auth_url));

// An established Xero connection; also the payload of `xero-auth-success`.
struct XeroConnectionInfo {
    std::string tenant_id;
    std::string tenant_name;
    std::optional<std::string> organization_id;
};
VANTREL_RECORD(XeroConnectionInfo, VANTREL_FIELD(tenant_id), VANTREL_FIELD(tenant_name),
               VANTREL_FIELD(organization_id));

// An established QuickBooks connection; also the payload of `qbo-auth-success`.
struct QboConnectionInfo {
    std::string realm_id;
    std::string company_name;
};
VANTREL_RECORD(QboConnectionInfo, VANTREL_FIELD(realm_id), VANTREL_FIELD(company_name));

// Counts of a full Xero sync; a failed step counts 0 and adds one text to `errors`.
struct XeroSyncResult {
    std::uint32_t contacts_synced = 0;
    std::uint32_t invoices_synced = 0;
    std::uint32_t bills_synced = 0;
    std::uint32_t employees_synced = 0;
    std::uint32_t payroll_runs_synced = 0;
    std::uint32_t bank_accounts_synced = 0;
    std::vector<std::string> errors;
};
VANTREL_RECORD(XeroSyncResult, VANTREL_FIELD(contacts_synced), VANTREL_FIELD(invoices_synced),
               VANTREL_FIELD(bills_synced), VANTREL_FIELD(employees_synced), VANTREL_FIELD(payroll_runs_synced),
               VANTREL_FIELD(bank_accounts_synced), VANTREL_FIELD(errors));

// Counts of a full QuickBooks sync; a failed step counts 0 and adds one text to `errors`.
struct QboSyncResult {
    std::uint32_t customers_synced = 0;
    std::uint32_t vendors_synced = 0;
    std::uint32_t invoices_synced = 0;
    std::uint32_t bills_synced = 0;
    std::uint32_t employees_synced = 0;
    std::uint32_t bank_accounts_synced = 0;
    std::vector<std::string> errors;
};
VANTREL_RECORD(QboSyncResult, VANTREL_FIELD(customers_synced), VANTREL_FIELD(vendors_synced),
               VANTREL_FIELD(invoices_synced), VANTREL_FIELD(bills_synced), VANTREL_FIELD(employees_synced),
               VANTREL_FIELD(bank_accounts_synced), VANTREL_FIELD(errors));

}  // namespace vantrel
