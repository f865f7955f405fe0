/*
 * Refuses a paged list that would pass a page, record or byte limit, each check comparing without
 * keeping state and handing its limit to one shared message text.
 */
#include "net/list_bounds.hpp"

#include <fmt/format.h>

#include "net/http_client.hpp"

namespace vantrel::net {

namespace {

std::string too_long(std::string_view what, std::string_view limit) {
    return fmt::format("{} list is too long: it runs past {}; none of it was synced", what, limit);
}

}  // namespace

std::optional<std::string> page_refusal(const ListBounds& bounds, std::string_view what, std::uint64_t page) {
    if (page <= bounds.max_pages) return std::nullopt;
    return too_long(what, fmt::format("{} pages", bounds.max_pages));
}

std::optional<std::string> records_refusal(const ListBounds& bounds, std::string_view what, std::size_t held,
                                           std::size_t more) {
    // The first test keeps the subtraction from wrapping below zero, and held + more is never
    // formed, so it cannot overflow. With a limit of 100 and 80 held, 20 more pass and 21 do not.
    if (more <= bounds.max_records && held <= bounds.max_records - more) return std::nullopt;
    return too_long(what, fmt::format("{} records", bounds.max_records));
}

std::optional<std::string> bytes_refusal(const ListBounds& bounds, std::string_view what, std::uint64_t held,
                                         std::uint64_t more) {
    if (more <= bounds.max_bytes && held <= bounds.max_bytes - more) return std::nullopt;
    return too_long(what, byte_count_text(bounds.max_bytes));
}

}  // namespace vantrel::net
