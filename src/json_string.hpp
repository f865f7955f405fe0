#pragma once
// The one writer of JSON string literals, for replies and events as for the stored tables of
// imports: the escaping is the same everywhere; what differs is only what happens to text that is
// not well-formed UTF-8.

#include <string>
#include <string_view>

namespace vantrel {

// What append_json_string does with text that is not well-formed UTF-8. The escaping is the same
// for every caller; this is where they really differ:
enum class IllFormedText {
    // Each ill-formed part becomes U+FFFD: replies and events, whose texts may come from files or
    // old rows, and whose one broken byte would make the page's parser refuse the whole reply.
    replace,
    // Nothing is written and the call answers false: an import's stored table, which holds the
    // file's text exactly as read or not at all.
    refuse,
};

// Appends `text` as a JSON string literal (quotes included): '"', '\\' and control characters
// escaped (the short forms where JSON has one, else \u00xx in lower case), all else as it is.
// False, with nothing appended, only when IllFormedText::refuse meets ill-formed text.
bool append_json_string(std::string& out, std::string_view text,
                        IllFormedText ill_formed = IllFormedText::replace);

}  // namespace vantrel
