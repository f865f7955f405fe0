#pragma once
// Timestamps the application writes: UTC RFC 3339 text with the numeric offset +00:00 (never
// "Z"), and a fraction of the second only when it is not zero, in 3, 6 or 9 digits, the fewest
// that hold it exactly ("2024-05-01T09:30:00+00:00", "2024-05-01T09:30:00.250+00:00").

#include <chrono>
#include <string>

namespace vantrel {

std::string format_rfc3339_utc(std::chrono::system_clock::time_point when);

// The current time in that form; an operation takes it once and writes the same text everywhere.
std::string utc_now_rfc3339();

}  // namespace vantrel
