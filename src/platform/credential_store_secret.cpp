// Credential store on the freedesktop Secret Service (libsecret), talking to whichever keyring
// daemon owns org.freedesktop.secrets on the session bus.
//
// A lookup through libsecret's simple API returns "nothing" both for a missing entry and for a
// locked or unreachable keyring; the application must tell those apart, so every operation
// searches for the matching items itself and looks at what it found.
//
// Every call is bounded: a daemon (or a bus) that stops answering would otherwise hold each caller
// for the bus's own time-out of 25 s per message. Each call gets a GCancellable that a watcher
// cancels once the call's time is up. Only the steps where the daemon may be asking the user (an
// unlock, a first keyring) wait as long as the user takes.

#include <libsecret/secret.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <string_view>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "services/credential_store.hpp"

namespace vantrel {
namespace {

const SecretSchema* credential_schema() {
    static const SecretSchema schema = {
        "com.morvelin.vantrel.Credential",
        SECRET_SCHEMA_NONE,
        {
            {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"username", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
    };
    return &schema;
}

struct ErrorHolder {
    GError* error = nullptr;
    ~ErrorHolder() { g_clear_error(&error); }
    GError** out() {
        g_clear_error(&error);
        return &error;
    }
    std::string_view message() const { return error && error->message ? error->message : "unknown error"; }
};

using SteadyClock = std::chrono::steady_clock;

// One call's bound: its cancellable is cancelled when `at` passes before the call ends.
class Deadline {
public:
    Deadline(SteadyClock::time_point at, std::chrono::milliseconds span)
        : at_(at), span_(span), cancellable_(g_cancellable_new()) {
        watcher_ = std::jthread([this](std::stop_token stop) {
            std::mutex mutex;
            std::condition_variable_any wake;
            std::unique_lock lock(mutex);
            wake.wait_until(lock, stop, at_, [] { return false; });
            if (stop.stop_requested()) return;
            expired_ = true;
            g_cancellable_cancel(cancellable_);
        });
    }
    ~Deadline() {
        watcher_.request_stop();
        watcher_.join();
        g_object_unref(cancellable_);
    }
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;

    SteadyClock::time_point at() const { return at_; }
    GCancellable* cancellable() const { return cancellable_; }
    bool expired() const { return expired_; }
    CredentialError timed_out() const {
        return CredentialError::no_storage_access(
            fmt::format("the keyring did not answer within {} ms", span_.count()));
    }

private:
    SteadyClock::time_point at_;
    std::chrono::milliseconds span_;
    GCancellable* cancellable_;
    std::atomic<bool> expired_ = false;
    std::jthread watcher_;  // last: started once everything it reads is in place
};

// Failures of reaching the daemon (no bus, no service, nothing activatable), a locked keyring and
// a call that ran out of time say "cannot access"; everything else the daemon reports is a
// platform failure.
CredentialError map_error(const GError* error, const Deadline& deadline) {
    if (deadline.expired()) return deadline.timed_out();
    const std::string_view message = error && error->message ? error->message : "unknown error";
    if (error && (error->domain == G_IO_ERROR || error->domain == G_DBUS_ERROR ||
                  g_error_matches(error, SECRET_ERROR, SECRET_ERROR_IS_LOCKED))) {
        return CredentialError::no_storage_access(message);
    }
    return CredentialError::platform_failure(message);
}

struct Items {
    GList* list = nullptr;
    ~Items() { g_list_free_full(list, g_object_unref); }
    std::size_t size() const { return g_list_length(list); }
    SecretItem* first() const { return list ? SECRET_ITEM(list->data) : nullptr; }
};

class SecretServiceCredentialStore final : public CredentialStore {
public:
    explicit SecretServiceCredentialStore(std::chrono::milliseconds answer_timeout)
        : mutex_(std::make_shared<std::timed_mutex>()),
          answer_timeout_(answer_timeout),
          may_prompt_(true),
          quiet_(new SecretServiceCredentialStore(mutex_, answer_timeout, false)) {}

    CredentialStore& without_prompts() override { return quiet_ ? *quiet_ : *this; }

    CredentialResult<void> set_secret(std::string_view service, std::string_view user,
                                      std::string_view secret) override {
        const Deadline deadline = start();
        std::unique_lock lock(*mutex_, std::defer_lock);
        if (!lock.try_lock_until(deadline.at())) return std::unexpected(deadline.timed_out());
        auto svc = connect(deadline);
        if (!svc) return std::unexpected(svc.error());
        Items items;
        if (auto r = search_visible(*svc, service, user, items, deadline); !r) return finish(*svc, r);

        const std::string service_s(service), user_s(user);
        SecretValue* value = secret_value_new(secret.data(), static_cast<gssize>(secret.size()), "text/plain");
        ErrorHolder err;
        CredentialResult<void> result;
        if (items.size() > 1) {
            result = std::unexpected(ambiguous(items));
        } else if (items.size() == 1) {
            // Replace the secret of the one matching item, wherever it lives.
            if (auto r = unlock(*svc, items, deadline); !r) result = r;
            else if (!secret_item_set_secret_sync(items.first(), value, deadline.cancellable(), err.out()))
                result = std::unexpected(map_error(err.error, deadline));
        } else if (auto room = may_prompt_ ? CredentialResult<void>() : default_keyring_open(*svc, deadline); !room) {
            result = room;
        } else {
            GHashTable* attributes = make_attributes(service_s, user_s);
            const std::string label = fmt::format("{}.{}", user, service);
            // With prompts allowed the daemon may first ask the user for a new keyring's password.
            if (!secret_service_store_sync(*svc, credential_schema(), attributes, SECRET_COLLECTION_DEFAULT,
                                           label.c_str(), value, may_prompt_ ? nullptr : deadline.cancellable(),
                                           err.out())) {
                result = std::unexpected(map_error(err.error, deadline));
            }
            g_hash_table_unref(attributes);
        }
        secret_value_unref(value);
        return finish(*svc, result);
    }

    CredentialResult<std::string> get_secret(std::string_view service, std::string_view user) override {
        const Deadline deadline = start();
        std::unique_lock lock(*mutex_, std::defer_lock);
        if (!lock.try_lock_until(deadline.at())) return std::unexpected(deadline.timed_out());
        auto svc = connect(deadline);
        if (!svc) return std::unexpected(svc.error());
        auto result = [&]() -> CredentialResult<std::string> {
            Items items;
            if (auto r = search_visible(*svc, service, user, items, deadline); !r) return std::unexpected(r.error());
            if (items.size() == 0) return std::unexpected(CredentialError::no_entry());
            if (items.size() > 1) return std::unexpected(ambiguous(items));
            if (auto r = unlock(*svc, items, deadline); !r) return std::unexpected(r.error());
            SecretItem* item = items.first();
            SecretValue* value = secret_item_get_secret(item);
            if (!value) {
                ErrorHolder err;
                if (!secret_item_load_secret_sync(item, deadline.cancellable(), err.out()))
                    return std::unexpected(map_error(err.error, deadline));
                value = secret_item_get_secret(item);
                if (!value) return std::unexpected(CredentialError::platform_failure("the secret could not be read"));
            }
            gsize length = 0;
            const gchar* bytes = secret_value_get(value, &length);
            std::string text(bytes ? bytes : "", bytes ? length : 0);
            secret_value_unref(value);
            if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr))
                return std::unexpected(CredentialError::bad_encoding());
            return text;
        }();
        g_object_unref(*svc);
        return result;
    }

    CredentialResult<void> delete_secret(std::string_view service, std::string_view user) override {
        const Deadline deadline = start();
        std::unique_lock lock(*mutex_, std::defer_lock);
        if (!lock.try_lock_until(deadline.at())) return std::unexpected(deadline.timed_out());
        auto svc = connect(deadline);
        if (!svc) return std::unexpected(svc.error());
        auto result = [&]() -> CredentialResult<void> {
            Items items;
            if (auto r = search_visible(*svc, service, user, items, deadline); !r) return r;
            if (items.size() == 0) return std::unexpected(CredentialError::no_entry());
            if (items.size() > 1) return std::unexpected(ambiguous(items));
            if (auto r = unlock(*svc, items, deadline); !r) return r;
            ErrorHolder err;
            if (!secret_item_delete_sync(items.first(), deadline.cancellable(), err.out()))
                return std::unexpected(map_error(err.error, deadline));
            return {};
        }();
        g_object_unref(*svc);
        return result;
    }

private:
    Deadline start() const { return Deadline(SteadyClock::now() + answer_timeout_, answer_timeout_); }

    static CredentialResult<SecretService*> connect(const Deadline& deadline) {
        ErrorHolder err;
        SecretService* svc = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, deadline.cancellable(), err.out());
        if (!svc) {
            if (deadline.expired()) return std::unexpected(deadline.timed_out());
            return std::unexpected(err.error ? CredentialError::no_storage_access(err.message())
                                             : CredentialError::no_storage_access("no Secret Service available"));
        }
        return svc;
    }

    static CredentialResult<void> finish(SecretService* svc, CredentialResult<void> result) {
        g_object_unref(svc);
        return result;
    }

    static GHashTable* make_attributes(const std::string& service, const std::string& user) {
        GHashTable* attributes = g_hash_table_new(g_str_hash, g_str_equal);
        g_hash_table_insert(attributes, const_cast<char*>("service"), const_cast<char*>(service.c_str()));
        g_hash_table_insert(attributes, const_cast<char*>("username"), const_cast<char*>(user.c_str()));
        return attributes;
    }

    // Every item of our schema with these attributes, locked or not, in any collection.
    static CredentialResult<void> search(SecretService* svc, std::string_view service, std::string_view user,
                                         Items& out, const Deadline& deadline) {
        const std::string service_s(service), user_s(user);
        GHashTable* attributes = make_attributes(service_s, user_s);
        ErrorHolder err;
        out.list = secret_service_search_sync(svc, credential_schema(), attributes, SECRET_SEARCH_ALL,
                                              deadline.cancellable(), err.out());
        g_hash_table_unref(attributes);
        if (err.error) return std::unexpected(map_error(err.error, deadline));
        return {};
    }

    // The default keyring, where our entries are kept (a reference the caller drops), or null when
    // there is none yet.
    static CredentialResult<SecretCollection*> default_keyring(SecretService* svc, const Deadline& deadline) {
        ErrorHolder err;
        SecretCollection* keyring = secret_collection_for_alias_sync(
            svc, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, deadline.cancellable(), err.out());
        if (err.error) return std::unexpected(map_error(err.error, deadline));
        return keyring;
    }

    // The default keyring when it is locked now; none when it is open or there is none yet.
    // Another keyring being locked says nothing of ours.
    static CredentialResult<std::vector<SecretCollection*>> locked_collections(SecretService* svc,
                                                                               const Deadline& deadline) {
        auto found = default_keyring(svc, deadline);
        if (!found) return std::unexpected(found.error());
        SecretCollection* keyring = *found;
        std::vector<SecretCollection*> locked;
        if (keyring && secret_collection_get_locked(keyring)) locked.push_back(keyring);
        else if (keyring) g_object_unref(keyring);
        return locked;
    }

    // The search, and when it finds nothing, whether a locked keyring is why: a keyring that has
    // not been unlocked since its daemon started (after an automatic log-in, or when our first
    // call started the daemon) shows none of its items, so "nothing" is no missing entry yet. With
    // prompts allowed the daemon is asked to unlock it (it may ask the user) and the search runs
    // again; otherwise, or when it stays locked, the store says it is locked.
    CredentialResult<void> search_visible(SecretService* svc, std::string_view service, std::string_view user,
                                          Items& out, const Deadline& deadline) const {
        if (auto r = search(svc, service, user, out, deadline); !r || out.size() > 0) return r;
        auto locked = locked_collections(svc, deadline);
        if (!locked) return std::unexpected(locked.error());
        if (locked->empty()) return {};
        const CredentialError still_locked = CredentialError::no_storage_access("the keyring is locked");
        if (!may_prompt_) {
            for (SecretCollection* c : *locked) g_object_unref(c);
            return std::unexpected(still_locked);
        }
        GList* objects = nullptr;
        for (SecretCollection* c : *locked) objects = g_list_append(objects, c);
        ErrorHolder err;
        secret_service_unlock_sync(svc, objects, nullptr, nullptr, err.out());
        g_list_free_full(objects, g_object_unref);
        if (err.error) return std::unexpected(map_error(err.error, deadline));
        Items again;
        if (auto r = search(svc, service, user, again, deadline); !r) return r;
        std::swap(out.list, again.list);
        if (out.size() > 0) return {};
        auto left = locked_collections(svc, deadline);
        if (!left) return std::unexpected(left.error());
        const bool any_left = !left->empty();
        for (SecretCollection* c : *left) g_object_unref(c);
        if (any_left) return std::unexpected(still_locked);
        return {};
    }

    // A locked item is unlocked through the daemon, which may ask the user (for as long as the
    // user takes); a refusal leaves the store inaccessible rather than the entry missing.
    CredentialResult<void> unlock(SecretService* svc, const Items& items, const Deadline& deadline) const {
        if (!secret_item_get_locked(items.first())) return {};
        if (!may_prompt_)
            return std::unexpected(CredentialError::no_storage_access("the keyring holding the entry is locked"));
        GList* objects = g_list_append(nullptr, items.first());
        ErrorHolder err;
        const gint unlocked = secret_service_unlock_sync(svc, objects, nullptr, nullptr, err.out());
        g_list_free(objects);
        if (err.error) return std::unexpected(map_error(err.error, deadline));
        if (unlocked < 1 || secret_item_get_locked(items.first()))
            return std::unexpected(CredentialError::no_storage_access("the keyring holding the entry is locked"));
        return {};
    }

    // Whether a new item can go to the default keyring without the daemon asking the user: it
    // exists (making one asks for its password) and is unlocked.
    static CredentialResult<void> default_keyring_open(SecretService* svc, const Deadline& deadline) {
        auto found = default_keyring(svc, deadline);
        if (!found) return std::unexpected(found.error());
        SecretCollection* keyring = *found;
        if (!keyring) return std::unexpected(CredentialError::no_storage_access("there is no keyring to keep it in yet"));
        const bool locked = secret_collection_get_locked(keyring);
        g_object_unref(keyring);
        if (locked) return std::unexpected(CredentialError::no_storage_access("the keyring is locked"));
        return {};
    }

    static CredentialError ambiguous(const Items& items) {
        std::vector<std::string> paths;
        for (GList* l = items.list; l; l = l->next) {
            const gchar* path = g_dbus_proxy_get_object_path(G_DBUS_PROXY(l->data));
            paths.emplace_back(path ? path : "?");
        }
        return CredentialError::ambiguous(items.size(), fmt::format("{}", fmt::join(paths, ", ")));
    }

    SecretServiceCredentialStore(std::shared_ptr<std::timed_mutex> mutex, std::chrono::milliseconds answer_timeout,
                                 bool may_prompt)
        : mutex_(std::move(mutex)), answer_timeout_(answer_timeout), may_prompt_(may_prompt) {}

    // Shared with the view that never prompts: both reach the same daemon and entries. A call
    // waiting for it gives up with its own time, as it would waiting for the daemon.
    std::shared_ptr<std::timed_mutex> mutex_;
    std::chrono::milliseconds answer_timeout_;
    bool may_prompt_;
    std::unique_ptr<SecretServiceCredentialStore> quiet_;
};

}  // namespace

std::shared_ptr<CredentialStore> make_secret_service_credential_store(std::chrono::milliseconds answer_timeout) {
    return std::make_shared<SecretServiceCredentialStore>(answer_timeout);
}

}  // namespace vantrel
