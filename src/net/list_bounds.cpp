#include "net/list_bounds.hpp"

#include <fmt/format.h>

namespace vantrel::net {

namespace {

std::string too_long(std::string_view what, std::uint64_t limit, std::string_view unit) {
    return fmt::format("{} list is too long: it runs past {} {}; none of it was synced", what, limit, unit);
}

}  // namespace

std::optional<std::string> page_refusal(const ListBounds& bounds, std::string_view what, std::uint64_t page) {
    if (page <= bounds.max_pages) return std::nullopt;
    return too_long(what, bounds.max_pages, "pages");
}

std::optional<std::string> records_refusal(const ListBounds& bounds, std::string_view what, std::size_t held,
                                           std::size_t more) {
    if (more <= bounds.max_records && held <= bounds.max_records - more) return std::nullopt;
    return too_long(what, bounds.max_records, "records");
}

}  // namespace vantrel::net
