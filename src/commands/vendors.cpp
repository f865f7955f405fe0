#include "commands/vendors.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "commands/record_queries.hpp"
#include "database/connection.hpp"
#include "records/row_mapping.hpp"
#include "records/timestamp.hpp"

namespace vantrel {

namespace {

// One column list for every read: the fields of `Vendor` in order.
constexpr std::string_view kSelectVendorById =
    "SELECT id, vendor_name, vendor_type, email, phone, address, payment_terms, default_account_code, total_spend, "
    "transaction_count, outstanding_balance, xero_contact_id, source, created_at, updated_at FROM vendors "
    "WHERE id = ?1";
constexpr std::string_view kSelectVendors =
    "SELECT id, vendor_name, vendor_type, email, phone, address, payment_terms, default_account_code, total_spend, "
    "transaction_count, outstanding_balance, xero_contact_id, source, created_at, updated_at FROM vendors "
    "ORDER BY vendor_name ASC";

std::expected<Vendor, std::string> read_vendor(const Connection& conn, const std::string& id) {
    auto vendor = conn.query_row(kSelectVendorById, vendor_from_row, id);
    if (!vendor) return std::unexpected(database_error(vendor.error()));
    return std::move(*vendor);
}

}  // namespace

Vendor vendor_from_row(Row& row) { return record_from_row<Vendor>(row); }

std::expected<Vendor, std::string> create_vendor(DatabaseConnection& db, const CreateVendorInput& input) {
    return db.with_lock([&](Connection& conn) -> std::expected<Vendor, std::string> {
        const std::string id = new_record_id();
        const std::string now = utc_now_rfc3339();
        auto inserted = conn.execute(
            "INSERT INTO vendors (id, vendor_name, vendor_type, email, phone, address, payment_terms, source, "
            "created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)",
            id, input.vendor_name, input.vendor_type, input.email, input.phone, input.address, input.payment_terms,
            "manual", now, now);
        if (!inserted) return std::unexpected(database_error(inserted.error()));
        return read_vendor(conn, id);
    });
}

std::expected<std::optional<Vendor>, std::string> get_vendor(DatabaseConnection& db, const std::string& id) {
    return db.with_lock([&](Connection& conn) -> std::expected<std::optional<Vendor>, std::string> {
        auto vendor = conn.query_optional(kSelectVendorById, vendor_from_row, id);
        if (!vendor) return std::unexpected(database_error(vendor.error()));
        return std::move(*vendor);
    });
}

std::expected<std::vector<Vendor>, std::string> get_vendors(DatabaseConnection& db) {
    return db.with_lock([](Connection& conn) -> std::expected<std::vector<Vendor>, std::string> {
        auto vendors = conn.query_map(kSelectVendors, vendor_from_row);
        if (!vendors) return std::unexpected(database_error(vendors.error()));
        return std::move(*vendors);
    });
}

std::expected<Vendor, std::string> update_vendor(DatabaseConnection& db, const UpdateVendorInput& input) {
    return db.with_lock([&](Connection& conn) { return update_vendor_fields(conn, input); });
}

std::expected<Vendor, std::string> update_vendor_fields(Connection& conn, const UpdateVendorInput& input) {
    const std::string now = utc_now_rfc3339();
    std::vector<std::string_view> assignments;
    std::vector<SqlValue> values;
    auto add = [&](std::string_view assignment, const std::optional<std::string>& value) {
        if (!value) return;
        assignments.push_back(assignment);
        values.emplace_back(*value);
    };
    add("vendor_name = ?", input.vendor_name);
    add("vendor_type = ?", input.vendor_type);
    add("email = ?", input.email);
    add("phone = ?", input.phone);
    add("address = ?", input.address);
    add("payment_terms = ?", input.payment_terms);
    assignments.push_back("updated_at = ?");
    values.emplace_back(now);
    values.emplace_back(input.id);

    const std::string sql = fmt::format("UPDATE vendors SET {} WHERE id = ?", fmt::join(assignments, ", "));
    if (auto r = conn.execute_values(sql, values); !r) return std::unexpected(database_error(r.error()));
    return read_vendor(conn, input.id);
}

std::expected<void, std::string> delete_vendor(DatabaseConnection& db, const std::string& id) {
    return db.with_lock([&](Connection& conn) -> std::expected<void, std::string> {
        if (auto r = conn.execute("DELETE FROM vendors WHERE id = ?1", id); !r) {
            return std::unexpected(database_error(r.error()));
        }
        return {};
    });
}

namespace handlers {

std::expected<Vendor, std::string> create_vendor(CreateVendorInput input, DatabaseConnection& db) {
    return vantrel::create_vendor(db, input);
}
std::expected<std::optional<Vendor>, std::string> get_vendor(std::string id, DatabaseConnection& db) {
    return vantrel::get_vendor(db, id);
}
std::expected<std::vector<Vendor>, std::string> get_vendors(DatabaseConnection& db) {
    return vantrel::get_vendors(db);
}
std::expected<Vendor, std::string> update_vendor(UpdateVendorInput input, DatabaseConnection& db) {
    return vantrel::update_vendor(db, input);
}
std::expected<void, std::string> delete_vendor(std::string id, DatabaseConnection& db) {
    return vantrel::delete_vendor(db, id);
}

}  // namespace handlers
}  // namespace vantrel
