#pragma once
// The business's vendors (suppliers). Vendors are created and updated from the page's inputs and
// answered as the row the database then holds; the syncs write rows of their own, which are read,
// changed and deleted here like any other. Failures are the database's own text, unprefixed.

#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "ipc/inputs.hpp"
#include "records/business.hpp"

namespace vantrel {

class Connection;
class DatabaseConnection;
class Row;

// Column i of the fifteen-column vendor SELECT into field i of `Vendor`.
Vendor vendor_from_row(Row& row);

// Makes the id and the time under the lock, inserts with `source` "manual" (aggregates from their
// column defaults) and answers with the row read back. A failed read-back leaves the row stored.
std::expected<Vendor, std::string> create_vendor(DatabaseConnection& db, const CreateVendorInput& input);

// The vendor with `id`, or nothing.
std::expected<std::optional<Vendor>, std::string> get_vendor(DatabaseConnection& db, const std::string& id);

// Every vendor by `vendor_name`, byte order (upper case before lower case).
std::expected<std::vector<Vendor>, std::string> get_vendors(DatabaseConnection& db);

// Locks and runs `update_vendor_fields`.
std::expected<Vendor, std::string> update_vendor(DatabaseConnection& db, const UpdateVendorInput& input);

// On a locked connection: sets the given fields in field order and `updated_at`, then reads the
// row back; an unknown id fails the read-back with "Query returned no rows".
std::expected<Vendor, std::string> update_vendor_fields(Connection& conn, const UpdateVendorInput& input);

// Deleting an id that matches no row succeeds; transactions naming the vendor keep its id.
std::expected<void, std::string> delete_vendor(DatabaseConnection& db, const std::string& id);

namespace handlers {

std::expected<Vendor, std::string> create_vendor(CreateVendorInput input, DatabaseConnection& db);
std::expected<std::optional<Vendor>, std::string> get_vendor(std::string id, DatabaseConnection& db);
std::expected<std::vector<Vendor>, std::string> get_vendors(DatabaseConnection& db);
std::expected<Vendor, std::string> update_vendor(UpdateVendorInput input, DatabaseConnection& db);
std::expected<void, std::string> delete_vendor(std::string id, DatabaseConnection& db);

}  // namespace handlers
}  // namespace vantrel
