#pragma once
// The business's vendors (suppliers). Vendors are created and updated from the page's inputs and
// answered as the row the database then holds; the syncs write rows of their own, which are read,
// changed and deleted here like any other. Failures are the database's own text, unprefixed.

#include <expected>
#include <optional>
#include <string>

#include "ipc/reply.hpp"
#include "records/business_records.hpp"
#include "error.hpp"

namespace vantrel {

class DatabaseConnection;

// Makes the id and the time, inserts with `source` "manual" (aggregates from their column
// defaults) and answers with the row read back. A failed read-back leaves the row stored.
Result<Vendor> create_vendor(CreateVendorInput input, DatabaseConnection& db);

// The vendor with `id`, or nothing.
Result<std::optional<Vendor>> get_vendor(std::string id, DatabaseConnection& db);

// Every vendor by `vendor_name`, byte order (upper case before lower case).
Result<ipc::JsonList<Vendor>> get_vendors(DatabaseConnection& db);

// Sets the given fields in field order and `updated_at`, then reads the row back; an unknown id
// fails the read-back with "Query returned no rows".
Result<Vendor> update_vendor(UpdateVendorInput input, DatabaseConnection& db);

// Deleting an id that matches no row succeeds; transactions naming the vendor keep its id.
Result<void> delete_vendor(std::string id, DatabaseConnection& db);

}  // namespace vantrel
