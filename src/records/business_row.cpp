/*
 * Looks up the id of a business row and, when none comes back, inserts one under a fresh id.
 */
#include "records/business_row.hpp"

#include "records/record_queries.hpp"

namespace vantrel {

std::string business_id_for_link(Connection& conn, const std::string& now) {
    auto existing = conn.query_optional("SELECT id FROM business LIMIT 1",
                                        [](Row& r) { return r.try_get<std::string>(0); });
    // The outer result and the optional row inside it are both tested before the double
    // dereference; an empty table leaves the inner one empty.
    if (existing && *existing) return std::move(**existing);
    std::string business_id = new_record_id();
    (void)conn.execute("INSERT INTO business (id, name, created_at, updated_at) VALUES (?1, 'My Business', ?2, ?3)",
                       business_id, now, now);
    return business_id;
}

}  // namespace vantrel
