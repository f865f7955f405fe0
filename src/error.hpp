#pragma once
// A failure as the back end's modules hand it up to the command table: what kind of failure it
// is, for the code that must decide what to do about it, and the text the page shows. Code
// decides on the kind, never on the text; the text reaches the page exactly as written.
//
//   Result<Vendor> get_vendor(...)          a vendor, or an Error
//   return fail(ErrorKind::refused, "File size exceeds 10MB limit");
//   return with_kind(ErrorKind::outside_service, xero_sync_now(...));   a lower layer's text

#include <expected>
#include <string>
#include <type_traits>
#include <utility>

namespace vantrel {

enum class ErrorKind : unsigned char {
    not_found,        // the record, file or entry asked for is not there
    refused,          // the input is not acceptable: an argument, a file, a stored value that is no value
    conflict,         // the change clashes with what is stored: a duplicate, a record still referred to
    outside_service,  // a service outside the program failed or refused: HTTP, accounting, AI, the local model
    storage,          // the database, the credential store or the file system failed
    internal,         // a fault of the program itself
};

struct Error {
    ErrorKind kind = ErrorKind::internal;
    std::string text;
};

template <class T>
using Result = std::expected<T, Error>;

inline std::unexpected<Error> fail(ErrorKind kind, std::string text) {
    return std::unexpected(Error{kind, std::move(text)});
}

// A lower layer's failure that carries only its text, given the kind its caller knows it to be.
template <class T>
Result<T> with_kind(ErrorKind kind, std::expected<T, std::string> result) {
    if (!result) return fail(kind, std::move(result).error());
    if constexpr (std::is_void_v<T>) {
        return {};
    } else {
        return std::move(*result);
    }
}

}  // namespace vantrel
