// The embedded page served from the app:// scheme, the navigation policy that
// keeps the view on it, and the per-run key that tells our own top frame's
// messages from any other frame's.

#include <libsoup/soup.h>

#include <openssl/crypto.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "asset_server.hpp"
#include "files/bounded_reader.hpp"
#include "hex.hpp"
#include "platform/file_drop.hpp"
#include "platform/gtk_host.hpp"

namespace vantrel::platform::gtk {

bool is_own_page(const char* uri) { return uri && std::string_view(uri).starts_with(kOrigin); }

namespace {

// The channel is visible to every frame of the view and WebKit does not say
// which frame posted a message. So the top frame of our own page, and only
// it, gets a script that adds this per-run key to each message; a message
// without it came from some other frame and is refused.
const std::string& frame_key() {
    static const std::string key = [] {
        unsigned char bytes[24];
        std::size_t got = 0;
        while (got < sizeof bytes) {
            const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) std::abort();  // no randomness: nothing below could be trusted
            got += static_cast<std::size_t>(n);
        }
        return hex_lower(bytes);
    }();
    return key;
}

}  // namespace

std::string frame_key_script() {
    return std::string(R"JS((() => {
  const channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.)JS") + kChannel +
           R"JS(;
  if (!channel) return;
  const post = channel.postMessage.bind(channel);
  // Writable, so the page's own code may wrap it in turn (its wrappers call through this one).
  Object.defineProperty(channel, "postMessage", {
    value: (message) => post(Object.assign({}, message, { frameKey: ")JS" + frame_key() + R"JS(" })),
    writable: true,
  });
})();)JS";
}

bool from_own_frame(JSCValue* message) {
    if (!jsc_value_is_object(message)) return false;
    JSCValue* key = jsc_value_object_get_property(message, "frameKey");
    bool same = false;
    if (jsc_value_is_string(key)) {
        char* text = jsc_value_to_string(key);
        const std::string_view offered = text ? text : "";
        same = offered.size() == frame_key().size() &&
               CRYPTO_memcmp(offered.data(), frame_key().data(), offered.size()) == 0;
        g_free(text);
    }
    g_object_unref(key);
    return same;
}

namespace {

void finish_not_found(WebKitURISchemeRequest* request, const char* what) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, what);
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
}

// A stream over an open file that ends at the size the file was checked at: a dropped file that
// is still being written while the page reads it must not reach the page past its bound.
struct BoundedFileStream {
    GInputStream parent;
    int fd;
    BoundedFileReader* reader;
};
struct BoundedFileStreamClass {
    GInputStreamClass parent_class;
};
G_DEFINE_TYPE(BoundedFileStream, bounded_file_stream, G_TYPE_INPUT_STREAM)

gssize bounded_file_stream_read(GInputStream* stream, void* buffer, gsize count, GCancellable* cancellable,
                                GError** error) {
    if (g_cancellable_set_error_if_cancelled(cancellable, error)) return -1;
    auto* self = reinterpret_cast<BoundedFileStream*>(stream);
    const auto got = self->reader->read(std::span(static_cast<std::byte*>(buffer), count));
    if (!got) {
        g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_FAILED, got.error().c_str());
        return -1;
    }
    return static_cast<gssize>(*got);
}

gboolean bounded_file_stream_close(GInputStream* stream, GCancellable*, GError**) {
    auto* self = reinterpret_cast<BoundedFileStream*>(stream);
    if (self->fd >= 0) ::close(self->fd);
    self->fd = -1;
    return TRUE;
}

void bounded_file_stream_finalize(GObject* object) {
    auto* self = reinterpret_cast<BoundedFileStream*>(object);
    if (self->fd >= 0) ::close(self->fd);
    delete self->reader;
    G_OBJECT_CLASS(bounded_file_stream_parent_class)->finalize(object);
}

void bounded_file_stream_class_init(BoundedFileStreamClass* klass) {
    G_OBJECT_CLASS(klass)->finalize = bounded_file_stream_finalize;
    G_INPUT_STREAM_CLASS(klass)->read_fn = bounded_file_stream_read;
    G_INPUT_STREAM_CLASS(klass)->close_fn = bounded_file_stream_close;
}

void bounded_file_stream_init(BoundedFileStream* self) { self->fd = -1; }

// Takes `fd`.
GInputStream* bounded_file_stream_new(int fd, std::int64_t size) {
    auto* self = static_cast<BoundedFileStream*>(g_object_new(bounded_file_stream_get_type(), nullptr));
    self->fd = fd;
    self->reader = new BoundedFileReader(fd, static_cast<std::uint64_t>(size));
    return G_INPUT_STREAM(self);
}

// The bytes of the latest dropped file, streamed from disk, for the address its drop named.
void serve_dropped_file(WebKitURISchemeRequest* request, std::string_view token) {
    const auto source = dropped_file_source(token);
    if (!source) return finish_not_found(request, "no such dropped file");
    // The very file that was checked, not a second look-up of its name, and no more of it than
    // the size that was checked.
    GInputStream* stream = bounded_file_stream_new(source->fd, source->size);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, source->size);
    g_object_unref(stream);
    webkit_uri_scheme_response_set_content_type(response, source->mime.c_str());
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", source->mime.c_str());
    soup_message_headers_append(headers, "Cache-Control", "no-store");
    webkit_uri_scheme_response_set_http_headers(response, headers);  // takes ownership
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
}

}  // namespace

void serve_scheme_request(WebKitURISchemeRequest* request, gpointer) {
    const char* requested = webkit_uri_scheme_request_get_path(request);
    const std::string_view path = requested ? requested : "";
    if (path.starts_with(kDroppedFilePath)) return serve_dropped_file(request, path.substr(kDroppedFilePath.size()));
    auto served = assets::serve_asset(path);
    if (!served) return finish_not_found(request, "asset not found");
    const gsize size = served->body.size();
    auto* body = new std::string(std::move(served->body));
    GBytes* bytes = g_bytes_new_with_free_func(body->data(), body->size(),
                                               [](gpointer p) { delete static_cast<std::string*>(p); }, body);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    g_bytes_unref(bytes);

    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(size));
    g_object_unref(stream);
    // WebKit needs the type both ways: as the response's content type for
    // navigations and as a header for strict MIME checks of scripts and styles.
    webkit_uri_scheme_response_set_content_type(response, served->mime.c_str());
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    const std::string content_type =
        served->mime.starts_with("text/") ? served->mime + "; charset=utf-8" : served->mime;
    soup_message_headers_append(headers, "Content-Type", content_type.c_str());
    if (served->content_security_policy)
        soup_message_headers_append(headers, "Content-Security-Policy", served->content_security_policy->c_str());
    webkit_uri_scheme_response_set_http_headers(response, headers);  // takes ownership
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
}

// An outside address asked for by a link or a script is never loaded into the window.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    auto* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    const std::string_view target = uri ? uri : "";
    if (is_own_page(uri) || target == "about:blank" || target.starts_with("app://localhost")) return FALSE;
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

}  // namespace vantrel::platform::gtk
