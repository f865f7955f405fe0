/*
 * Opens a zip archive from a file descriptor and streams one member at a time through the expat
 * parser into an XmlHandler. The callbacks strip name prefixes, pass the event on and then look at
 * the handler's `failure`; a text there stops the parser and is what Archive::parse returns. An
 * empty result means the member was read to its end. An archive whose `error` is set must not be
 * asked for parts.
 */
#include "import/workbook_xml.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

namespace vantrel::import::workbook {

// The parser does no namespace processing: expanding every name to its namespace's URI cost more
// than the rest of the reading, and the URIs were never looked at.
std::string_view local_name(const XML_Char* name) {
    // "x:row" becomes "row" and a name without a colon stays whole. The result is a view into
    // `name` and lives no longer than it.
    std::string_view s(name);
    const auto colon = s.rfind(':');
    return colon == std::string_view::npos ? s : s.substr(colon + 1);
}

const XML_Char* attribute(const XML_Char** attrs, std::string_view local) {
    for (; attrs && attrs[0]; attrs += 2) {
        const std::string_view name(attrs[0]);
        // Without this, the declaration "xmlns:r" would have the local name "r" and be returned as
        // a cell's reference.
        if (name.starts_with("xmlns") && (name.size() == 5 || name[5] == ':')) continue;  // declarations
        if (local_name(attrs[0]) == local) return attrs[1];
    }
    return nullptr;
}

bool XmlHandler::within_limit(std::size_t count, std::size_t limit, std::string_view what) {
    // `count` includes the entry under way: with a limit of 3 the third passes and the fourth
    // fails.
    if (count <= limit) return true;
    failure = "the workbook lists more than " + std::to_string(limit) + " " + std::string(what);
    return false;
}

namespace {

struct ParseContext {
    XML_Parser parser;
    XmlHandler* handler;
};

void XMLCALL on_start(void* data, const XML_Char* name, const XML_Char** attrs) {
    auto* ctx = static_cast<ParseContext*>(data);
    ctx->handler->start(local_name(name), attrs);
    // XML_FALSE makes the stop final, so XML_Parse returns an error and the reading loop ends.
    if (!ctx->handler->failure.empty()) XML_StopParser(ctx->parser, XML_FALSE);
}
void XMLCALL on_end(void* data, const XML_Char* name) {
    auto* ctx = static_cast<ParseContext*>(data);
    ctx->handler->end(local_name(name));
    if (!ctx->handler->failure.empty()) XML_StopParser(ctx->parser, XML_FALSE);
}
void XMLCALL on_text(void* data, const XML_Char* s, int len) {
    auto* ctx = static_cast<ParseContext*>(data);
    // expat may split one run of text over several calls, so handlers must append and not assign.
    ctx->handler->text(std::string_view(s, static_cast<std::size_t>(len)));
    if (!ctx->handler->failure.empty()) XML_StopParser(ctx->parser, XML_FALSE);
}
// Workbook parts never declare a document type; refusing one shuts out entity expansion and
// external entities altogether.
void XMLCALL on_doctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
    auto* ctx = static_cast<ParseContext*>(data);
    ctx->handler->failure = "document type declarations are not allowed";
    XML_StopParser(ctx->parser, XML_FALSE);
}

}  // namespace

Archive::Archive(int fd) {
    // The archive gets its own descriptor to close, and the caller's stays open. Both share one
    // file offset, so reading here moves it for `fd` too.
    const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (own < 0) {
        error = std::strerror(errno);
        return;
    }
    int code = 0;
    // ZIP_CHECKCONS adds stricter consistency checks, so an archive with contradictory records is
    // refused at opening.
    zip_ = zip_fdopen(own, ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!zip_) {
        ::close(own);  // still ours when the archive did not open
        zip_error_t e;
        zip_error_init_with_code(&e, code);
        // Copied into `error` before zip_error_fini, because the text belongs to `e`.
        error = zip_error_strerror(&e);
        zip_error_fini(&e);
    }
}

Archive::~Archive() {
    // Closes the archive without writing, along with the duplicated descriptor it took over.
    if (zip_) zip_discard(zip_);
}

bool Archive::has(const std::string& name) const { return zip_name_locate(zip_, name.c_str(), 0) >= 0; }

std::string Archive::parse(const std::string& name, XmlHandler& handler, std::size_t limit) const {
    const zip_int64_t index = zip_name_locate(zip_, name.c_str(), 0);
    if (index < 0) return "missing part " + name;
    // Held by a smart pointer, like the parser below, so that every early return releases both.
    std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> file(zip_fopen_index(zip_, static_cast<zip_uint64_t>(index), 0),
                                                           &zip_fclose);
    if (!file) return std::string(zip_strerror(zip_));
    std::unique_ptr<std::remove_pointer_t<XML_Parser>, void (*)(XML_Parser)> parser(XML_ParserCreate(nullptr),
                                                                                    &XML_ParserFree);
    if (!parser) return "out of memory";
    // Lives on the stack, which suffices because the callbacks run only inside XML_Parse below.
    ParseContext ctx{parser.get(), &handler};
    XML_SetUserData(parser.get(), &ctx);
    XML_SetElementHandler(parser.get(), on_start, on_end);
    XML_SetCharacterDataHandler(parser.get(), on_text);
    XML_SetStartDoctypeDeclHandler(parser.get(), on_doctype);
    XML_SetParamEntityParsing(parser.get(), XML_PARAM_ENTITY_PARSING_NEVER);

    std::vector<char> block(1 << 16);
    std::size_t total = 0;
    for (;;) {
        const zip_int64_t n = zip_fread(file.get(), block.data(), block.size());
        if (n < 0) return std::string(zip_file_strerror(file.get()));
        total += static_cast<std::size_t>(n);
        // Counts inflated bytes and is checked before the block is parsed; a member of exactly
        // `limit` bytes still passes.
        if (total > limit) return name + " inflates to more than " + std::to_string(limit) + " bytes";
        // A read of zero bytes is the end. It is still handed to expat as the final block, so that
        // a document with unclosed elements is reported.
        const bool last = n == 0;
        if (XML_Parse(parser.get(), block.data(), static_cast<int>(n), last ? XML_TRUE : XML_FALSE) != XML_STATUS_OK) {
            // The handler's own text goes first, since after a stop expat would merely say that
            // parsing was aborted.
            if (!handler.failure.empty()) return handler.failure;
            char where[96];
            // Cuts a long part name to fit the buffer, which may drop the line number from the
            // message.
            std::snprintf(where, sizeof where, " in %s at line %lu", name.c_str(),
                          static_cast<unsigned long>(XML_GetCurrentLineNumber(parser.get())));
            return std::string(XML_ErrorString(XML_GetErrorCode(parser.get()))) + where;
        }
        if (last) return {};
    }
}

}  // namespace vantrel::import::workbook
