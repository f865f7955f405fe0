// libcurl is opened on the first request rather than linked. Linking it loads some thirty shared
// libraries (TLS, HTTP/2, LDAP, Kerberos, IDN, ...) and resolves their symbols at every process
// start, which was about half the start-up of a command-line run that never makes a request.
//
// The functions the HTTP client calls are defined here under libcurl's own names and forward to
// the library once it is open; the client's code stays plain libcurl. If the library cannot be
// opened, the calls fail the way libcurl reports a failed initialisation (null handles,
// CURLE_FAILED_INIT) and curl_library_error() says why.

#define CURL_DISABLE_TYPECHECK  // the variadic setters are defined here, not called through macros
#include "net/curl_library.hpp"

#include <curl/curl.h>
#include <dlfcn.h>

#include <cstdarg>
#include <string>

namespace {

struct CurlApi {
    decltype(&::curl_global_init) global_init;
    decltype(&::curl_easy_init) easy_init;
    decltype(&::curl_easy_cleanup) easy_cleanup;
    decltype(&::curl_easy_reset) easy_reset;
    decltype(&::curl_easy_perform) easy_perform;
    decltype(&::curl_easy_setopt) easy_setopt;
    decltype(&::curl_easy_getinfo) easy_getinfo;
    decltype(&::curl_easy_strerror) easy_strerror;
    decltype(&::curl_share_init) share_init;
    decltype(&::curl_share_setopt) share_setopt;
    decltype(&::curl_share_cleanup) share_cleanup;
    decltype(&::curl_slist_append) slist_append;
    decltype(&::curl_slist_free_all) slist_free_all;
    decltype(&::curl_url) url;
    decltype(&::curl_url_cleanup) url_cleanup;
    decltype(&::curl_url_set) url_set;
    decltype(&::curl_url_get) url_get;
    decltype(&::curl_free) free;
};

struct Loaded {
    CurlApi api{};
    bool ok = false;
    std::string error;
};

template <class Fn>
bool bind(void* library, const char* name, Fn& into, std::string& error) {
    into = reinterpret_cast<Fn>(::dlsym(library, name));
    if (!into && error.empty()) error = std::string("libcurl lacks ") + name;
    return into != nullptr;
}

Loaded load() {
    Loaded l;
    void* library = ::dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* why = ::dlerror();
        l.error = std::string("could not load libcurl: ") + (why ? why : "unknown error");
        return l;
    }
    CurlApi& a = l.api;
    std::string& e = l.error;
    l.ok = bind(library, "curl_global_init", a.global_init, e) & bind(library, "curl_easy_init", a.easy_init, e) &
           bind(library, "curl_easy_cleanup", a.easy_cleanup, e) & bind(library, "curl_easy_reset", a.easy_reset, e) &
           bind(library, "curl_easy_perform", a.easy_perform, e) &
           bind(library, "curl_easy_setopt", a.easy_setopt, e) &
           bind(library, "curl_easy_getinfo", a.easy_getinfo, e) &
           bind(library, "curl_easy_strerror", a.easy_strerror, e) &
           bind(library, "curl_share_init", a.share_init, e) &
           bind(library, "curl_share_setopt", a.share_setopt, e) &
           bind(library, "curl_share_cleanup", a.share_cleanup, e) &
           bind(library, "curl_slist_append", a.slist_append, e) &
           bind(library, "curl_slist_free_all", a.slist_free_all, e) & bind(library, "curl_url", a.url, e) &
           bind(library, "curl_url_cleanup", a.url_cleanup, e) & bind(library, "curl_url_set", a.url_set, e) &
           bind(library, "curl_url_get", a.url_get, e) & bind(library, "curl_free", a.free, e);
    // The library stays open for the life of the process, as a linked one would.
    return l;
}

const Loaded& loaded() {
    static const Loaded l = load();
    return l;
}

const CurlApi* api() {
    const Loaded& l = loaded();
    return l.ok ? &l.api : nullptr;
}

}  // namespace

namespace vantrel::net {

std::optional<std::string> curl_library_error() {
    const Loaded& l = loaded();
    if (l.ok) return std::nullopt;
    return l.error;
}

}  // namespace vantrel::net

extern "C" {

CURLcode curl_global_init(long flags) {
    const CurlApi* a = api();
    return a ? a->global_init(flags) : CURLE_FAILED_INIT;
}

CURL* curl_easy_init(void) {
    const CurlApi* a = api();
    return a ? a->easy_init() : nullptr;
}

void curl_easy_cleanup(CURL* handle) {
    if (const CurlApi* a = api(); a && handle) a->easy_cleanup(handle);
}

void curl_easy_reset(CURL* handle) {
    if (const CurlApi* a = api(); a && handle) a->easy_reset(handle);
}

CURLcode curl_easy_perform(CURL* handle) {
    const CurlApi* a = api();
    return a ? a->easy_perform(handle) : CURLE_FAILED_INIT;
}

// The option's number says the type of its one argument (libcurl's CURLOPTTYPE_ ranges); it is
// read as that type and passed on.
CURLcode curl_easy_setopt(CURL* handle, CURLoption option, ...) {
    const CurlApi* a = api();
    if (!a) return CURLE_FAILED_INIT;
    va_list args;
    va_start(args, option);
    CURLcode rc;
    if (option < CURLOPTTYPE_OBJECTPOINT) {
        rc = a->easy_setopt(handle, option, va_arg(args, long));
    } else if (option < CURLOPTTYPE_FUNCTIONPOINT) {
        rc = a->easy_setopt(handle, option, va_arg(args, void*));
    } else if (option < CURLOPTTYPE_OFF_T) {
        using Callback = void (*)();
        rc = a->easy_setopt(handle, option, va_arg(args, Callback));
    } else if (option < CURLOPTTYPE_BLOB) {
        rc = a->easy_setopt(handle, option, va_arg(args, curl_off_t));
    } else {
        rc = a->easy_setopt(handle, option, va_arg(args, void*));
    }
    va_end(args);
    return rc;
}

// Every CURLINFO_ kind takes a pointer to where the answer goes.
CURLcode curl_easy_getinfo(CURL* handle, CURLINFO info, ...) {
    const CurlApi* a = api();
    if (!a) return CURLE_FAILED_INIT;
    va_list args;
    va_start(args, info);
    const CURLcode rc = a->easy_getinfo(handle, info, va_arg(args, void*));
    va_end(args);
    return rc;
}

const char* curl_easy_strerror(CURLcode code) {
    const CurlApi* a = api();
    return a ? a->easy_strerror(code) : "libcurl is not available";
}

CURLSH* curl_share_init(void) {
    const CurlApi* a = api();
    return a ? a->share_init() : nullptr;
}

CURLSHcode curl_share_setopt(CURLSH* share, CURLSHoption option, ...) {
    const CurlApi* a = api();
    if (!a || !share) return CURLSHE_INVALID;
    va_list args;
    va_start(args, option);
    CURLSHcode rc;
    switch (option) {
        case CURLSHOPT_SHARE:
        case CURLSHOPT_UNSHARE: rc = a->share_setopt(share, option, va_arg(args, int)); break;
        case CURLSHOPT_LOCKFUNC:
        case CURLSHOPT_UNLOCKFUNC: {
            using Callback = void (*)();
            rc = a->share_setopt(share, option, va_arg(args, Callback));
            break;
        }
        default: rc = a->share_setopt(share, option, va_arg(args, void*)); break;
    }
    va_end(args);
    return rc;
}

CURLSHcode curl_share_cleanup(CURLSH* share) {
    const CurlApi* a = api();
    return a && share ? a->share_cleanup(share) : CURLSHE_INVALID;
}

struct curl_slist* curl_slist_append(struct curl_slist* list, const char* text) {
    const CurlApi* a = api();
    return a ? a->slist_append(list, text) : nullptr;
}

void curl_slist_free_all(struct curl_slist* list) {
    if (const CurlApi* a = api(); a && list) a->slist_free_all(list);
}

CURLU* curl_url(void) {
    const CurlApi* a = api();
    return a ? a->url() : nullptr;
}

void curl_url_cleanup(CURLU* url) {
    if (const CurlApi* a = api(); a && url) a->url_cleanup(url);
}

CURLUcode curl_url_set(CURLU* url, CURLUPart part, const char* content, unsigned int flags) {
    const CurlApi* a = api();
    return a ? a->url_set(url, part, content, flags) : CURLUE_OUT_OF_MEMORY;
}

CURLUcode curl_url_get(CURLU* url, CURLUPart part, char** content, unsigned int flags) {
    const CurlApi* a = api();
    return a ? a->url_get(url, part, content, flags) : CURLUE_OUT_OF_MEMORY;
}

void curl_free(void* pointer) {
    if (const CurlApi* a = api(); a && pointer) a->free(pointer);
}

}  // extern "C"
