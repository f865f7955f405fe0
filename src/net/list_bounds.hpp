#pragma once
// How far a paged list from an accounting service is read. A service that answered a full page
// for every page number would otherwise be read for ever into memory; the limits stand far past
// any real company's books, and a list that passes one is refused whole. Records and pages alone
// do not bound memory (a record can be any size), so the bytes read count too.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vantrel::net {

// Bytes of answer bodies one list may take, all pages together.
inline constexpr std::uint64_t kListMaxBytes = 256ULL << 20;

struct ListBounds {
    std::size_t max_records;
    std::uint64_t max_pages;
    std::uint64_t max_bytes = kListMaxBytes;
};

// Why page `page` (counted from 1) of the list called `what` is not asked for, or nothing:
// "Contacts list is too long: it runs past 10000 pages; none of it was synced".
std::optional<std::string> page_refusal(const ListBounds& bounds, std::string_view what, std::uint64_t page);

// Why a page of `more` records is not added to the `held` already read, or nothing.
std::optional<std::string> records_refusal(const ListBounds& bounds, std::string_view what, std::size_t held,
                                           std::size_t more);

// Why a page body of `more` bytes is not read on from the `held` bytes of the pages before it,
// or nothing: "Contacts list is too long: it runs past 256 MiB; none of it was synced".
std::optional<std::string> bytes_refusal(const ListBounds& bounds, std::string_view what, std::uint64_t held,
                                         std::uint64_t more);

}  // namespace vantrel::net
