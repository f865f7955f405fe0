#pragma once
// Streaming XML over one member of a workbook's zip archive: the member is inflated in blocks
// and handed to a handler as elements and text, never held whole.

#include <expat.h>
#include <zip.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace vantrel::import::workbook {

// Names are matched on their local part (after any "prefix:"), so that prefixed and unprefixed
// writers read the same.
std::string_view local_name(const XML_Char* name);

// The value of the attribute whose local name is `local`; namespace declarations never match.
const XML_Char* attribute(const XML_Char** attrs, std::string_view local);

class XmlHandler {
public:
    virtual ~XmlHandler() = default;
    virtual void start(std::string_view name, const XML_Char** attrs) = 0;
    virtual void end(std::string_view name) = 0;
    virtual void text(std::string_view) {}
    // Set by a handler that meets content it cannot accept; parsing stops there.
    std::string failure;

protected:
    // Whether the `count`th entry of one of the workbook's lists (of `what`: "sheets") stays within
    // `limit`; past it, the failure says so ("the workbook lists more than 65536 sheets").
    bool within_limit(std::size_t count, std::size_t limit, std::string_view what);
};

class Archive {
public:
    // Opens the zip archive; an empty `error` on success.
    // Reads the archive through its own copy of `fd`, which stays the caller's.
    explicit Archive(int fd);
    ~Archive();
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    bool has(const std::string& name) const;

    // Streams the member through `handler`; inflates at most `limit` bytes. Empty on success.
    std::string parse(const std::string& name, XmlHandler& handler, std::size_t limit) const;

private:
    zip_t* zip_ = nullptr;

public:
    std::string error;
};

}  // namespace vantrel::import::workbook
