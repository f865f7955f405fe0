// The standard reason phrases, as the status texts of the outside services' errors show them, and
// the sizes those errors name.

#include <fmt/format.h>

#include "net/http_client.hpp"

namespace vantrel::net {

// Turns numbers into the wording of error messages: a status code becomes the code plus its
// phrase, and a byte count becomes a size in MiB, KiB or bytes. The two functions are independent
// and keep no state. Neither rejects a value: what has no phrase or no larger unit falls through
// to a plain form.
std::string http_status_text(long code) {
    // Stays null unless a case sets it, and the format at the end turns that null into the
    // placeholder. A further code needs just its own case.
    const char* reason = nullptr;
    switch (code) {
        case 100: reason = "Continue"; break;
        case 101: reason = "Switching Protocols"; break;
        case 102: reason = "Processing"; break;
        case 103: reason = "Early Hints"; break;
        case 200: reason = "OK"; break;
        case 201: reason = "Created"; break;
        case 202: reason = "Accepted"; break;
        case 203: reason = "Non-Authoritative Information"; break;
        case 204: reason = "No Content"; break;
        case 205: reason = "Reset Content"; break;
        case 206: reason = "Partial Content"; break;
        case 207: reason = "Multi-Status"; break;
        case 208: reason = "Already Reported"; break;
        case 226: reason = "IM Used"; break;
        case 300: reason = "Multiple Choices"; break;
        case 301: reason = "Moved Permanently"; break;
        case 302: reason = "Found"; break;
        case 303: reason = "See Other"; break;
        case 304: reason = "Not Modified"; break;
        case 305: reason = "Use Proxy"; break;
        case 307: reason = "Temporary Redirect"; break;
        case 308: reason = "Permanent Redirect"; break;
        case 400: reason = "Bad Request"; break;
        case 401: reason = "Unauthorized"; break;
        case 402: reason = "Payment Required"; break;
        case 403: reason = "Forbidden"; break;
        case 404: reason = "Not Found"; break;
        case 405: reason = "Method Not Allowed"; break;
        case 406: reason = "Not Acceptable"; break;
        case 407: reason = "Proxy Authentication Required"; break;
        case 408: reason = "Request Timeout"; break;
        case 409: reason = "Conflict"; break;
        case 410: reason = "Gone"; break;
        case 411: reason = "Length Required"; break;
        case 412: reason = "Precondition Failed"; break;
        case 413: reason = "Payload Too Large"; break;
        case 414: reason = "URI Too Long"; break;
        case 415: reason = "Unsupported Media Type"; break;
        case 416: reason = "Range Not Satisfiable"; break;
        case 417: reason = "Expectation Failed"; break;
        case 418: reason = "I'm a teapot"; break;
        case 421: reason = "Misdirected Request"; break;
        case 422: reason = "Unprocessable Entity"; break;
        case 423: reason = "Locked"; break;
        case 424: reason = "Failed Dependency"; break;
        case 425: reason = "Too Early"; break;
        case 426: reason = "Upgrade Required"; break;
        case 428: reason = "Precondition Required"; break;
        case 429: reason = "Too Many Requests"; break;
        case 431: reason = "Request Header Fields Too Large"; break;
        case 451: reason = "Unavailable For Legal Reasons"; break;
        case 500: reason = "Internal Server Error"; break;
        case 501: reason = "Not Implemented"; break;
        case 502: reason = "Bad Gateway"; break;
        case 503: reason = "Service Unavailable"; break;
        case 504: reason = "Gateway Timeout"; break;
        case 505: reason = "HTTP Version Not Supported"; break;
        case 506: reason = "Variant Also Negotiates"; break;
        case 507: reason = "Insufficient Storage"; break;
        case 508: reason = "Loop Detected"; break;
        case 510: reason = "Not Extended"; break;
        case 511: reason = "Network Authentication Required"; break;
        // Codes without a case, such as 306 or 599, end up here, as do 0 and negative numbers.
        // None borrows the general phrase of its hundred, so 599 does not read as an internal
        // server error.
        default: break;
    }
    return fmt::format("{} {}", code, reason ? reason : "<unknown status code>");
}

// Never rounds: a count that is no whole multiple drops to the next smaller unit, so 1572864 gives
// 1536 KiB rather than 1.5 MiB.
std::string byte_count_text(std::uint64_t bytes) {
    constexpr std::uint64_t kib = 1024, mib = kib * 1024;
    // MiB must be tried first, since its multiples are multiples of 1024 too: 268435456 would
    // otherwise read 262144 KiB. No larger unit exists, so 1073741824 reads 1024 MiB.
    if (bytes >= mib && bytes % mib == 0) return fmt::format("{} MiB", bytes / mib);
    // The lower bound matters for zero, which divides evenly by anything: without it 0 would read
    // 0 KiB instead of 0 bytes.
    if (bytes >= kib && bytes % kib == 0) return fmt::format("{} KiB", bytes / kib);
    return fmt::format("{} bytes", bytes);
}

}  // namespace vantrel::net
