#include "commands/vendors.hpp"

#include <utility>

#include "records/record_queries.hpp"

namespace vantrel {

namespace {
constexpr std::string_view table = "vendors";
}  // namespace

Result<Vendor> create_vendor(CreateVendorInput input, DatabaseConnection& db) {
    // The aggregates and the sync's link start from their column defaults.
    return insert_and_read_back<Vendor>(
        db, table, {"default_account_code", "total_spend", "transaction_count", "outstanding_balance", "xero_contact_id"},
        [&](const std::string& now) {
            return Vendor{
                .id = new_record_id(),
                .vendor_name = std::move(input.vendor_name),
                .vendor_type = std::move(input.vendor_type),
                .email = std::move(input.email),
                .phone = std::move(input.phone),
                .address = std::move(input.address),
                .payment_terms = std::move(input.payment_terms),
                .source = "manual",
                .created_at = now,
                .updated_at = now,
            };
        });
}

Result<std::optional<Vendor>> get_vendor(std::string id, DatabaseConnection& db) {
    return find_by_id<Vendor>(db, table, id);
}

Result<ipc::JsonList<Vendor>> get_vendors(DatabaseConnection& db) {
    return list_all<Vendor>(db, table, "vendor_name ASC");
}

Result<Vendor> update_vendor(UpdateVendorInput input, DatabaseConnection& db) {
    return update_and_read_back<Vendor>(db, table, input);
}

Result<void> delete_vendor(std::string id, DatabaseConnection& db) {
    return delete_by_id(db, table, id);
}

}  // namespace vantrel
