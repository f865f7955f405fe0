// Credential store on the freedesktop Secret Service (libsecret), talking to whichever keyring
// daemon owns org.freedesktop.secrets on the session bus.
//
// A lookup through libsecret's simple API returns "nothing" both for a missing entry and for a
// locked or unreachable keyring; the application must tell those apart, so every operation
// searches for the matching items itself and looks at what it found.

#include <libsecret/secret.h>

#include <memory>
#include <mutex>
#include <string>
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

// Failures of reaching the daemon (no bus, no service, nothing activatable) and a locked keyring
// say "cannot access"; everything else the daemon reports is a platform failure.
CredentialError map_error(const GError* error) {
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
    SecretServiceCredentialStore()
        : mutex_(std::make_shared<std::mutex>()),
          may_prompt_(true),
          quiet_(new SecretServiceCredentialStore(mutex_, false)) {}

    CredentialStore& without_prompts() override { return quiet_ ? *quiet_ : *this; }

    CredentialResult<void> set_secret(std::string_view service, std::string_view user,
                                      std::string_view secret) override {
        std::lock_guard lock(*mutex_);
        auto svc = connect();
        if (!svc) return std::unexpected(svc.error());
        Items items;
        if (auto r = search(*svc, service, user, items); !r) return finish(*svc, r);

        const std::string service_s(service), user_s(user);
        SecretValue* value = secret_value_new(secret.data(), static_cast<gssize>(secret.size()), "text/plain");
        ErrorHolder err;
        CredentialResult<void> result;
        if (items.size() > 1) {
            result = std::unexpected(ambiguous(items));
        } else if (items.size() == 1) {
            // Replace the secret of the one matching item, wherever it lives.
            if (auto r = unlock(*svc, items); !r) result = r;
            else if (!secret_item_set_secret_sync(items.first(), value, nullptr, err.out()))
                result = std::unexpected(map_error(err.error));
        } else if (auto room = may_prompt_ ? CredentialResult<void>() : default_keyring_open(*svc); !room) {
            result = room;
        } else {
            GHashTable* attributes = make_attributes(service_s, user_s);
            const std::string label = fmt::format("{}.{}", user, service);
            if (!secret_service_store_sync(*svc, credential_schema(), attributes, SECRET_COLLECTION_DEFAULT,
                                           label.c_str(), value, nullptr, err.out())) {
                result = std::unexpected(map_error(err.error));
            }
            g_hash_table_unref(attributes);
        }
        secret_value_unref(value);
        return finish(*svc, result);
    }

    CredentialResult<std::string> get_secret(std::string_view service, std::string_view user) override {
        std::lock_guard lock(*mutex_);
        auto svc = connect();
        if (!svc) return std::unexpected(svc.error());
        auto result = [&]() -> CredentialResult<std::string> {
            Items items;
            if (auto r = search(*svc, service, user, items); !r) return std::unexpected(r.error());
            if (items.size() == 0) return std::unexpected(CredentialError::no_entry());
            if (items.size() > 1) return std::unexpected(ambiguous(items));
            if (auto r = unlock(*svc, items); !r) return std::unexpected(r.error());
            SecretItem* item = items.first();
            SecretValue* value = secret_item_get_secret(item);
            if (!value) {
                ErrorHolder err;
                if (!secret_item_load_secret_sync(item, nullptr, err.out()))
                    return std::unexpected(map_error(err.error));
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
        std::lock_guard lock(*mutex_);
        auto svc = connect();
        if (!svc) return std::unexpected(svc.error());
        auto result = [&]() -> CredentialResult<void> {
            Items items;
            if (auto r = search(*svc, service, user, items); !r) return r;
            if (items.size() == 0) return std::unexpected(CredentialError::no_entry());
            if (items.size() > 1) return std::unexpected(ambiguous(items));
            if (auto r = unlock(*svc, items); !r) return r;
            ErrorHolder err;
            if (!secret_item_delete_sync(items.first(), nullptr, err.out()))
                return std::unexpected(map_error(err.error));
            return {};
        }();
        g_object_unref(*svc);
        return result;
    }

private:
    static CredentialResult<SecretService*> connect() {
        ErrorHolder err;
        SecretService* svc = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, err.out());
        if (!svc) {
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
                                         Items& out) {
        const std::string service_s(service), user_s(user);
        GHashTable* attributes = make_attributes(service_s, user_s);
        ErrorHolder err;
        out.list = secret_service_search_sync(svc, credential_schema(), attributes, SECRET_SEARCH_ALL, nullptr,
                                              err.out());
        g_hash_table_unref(attributes);
        if (err.error) return std::unexpected(map_error(err.error));
        return {};
    }

    // A locked item is unlocked through the daemon, which may ask the user; a refusal leaves the
    // store inaccessible rather than the entry missing.
    CredentialResult<void> unlock(SecretService* svc, const Items& items) const {
        if (!secret_item_get_locked(items.first())) return {};
        if (!may_prompt_)
            return std::unexpected(CredentialError::no_storage_access("the keyring holding the entry is locked"));
        GList* objects = g_list_append(nullptr, items.first());
        ErrorHolder err;
        const gint unlocked = secret_service_unlock_sync(svc, objects, nullptr, nullptr, err.out());
        g_list_free(objects);
        if (err.error) return std::unexpected(map_error(err.error));
        if (unlocked < 1 || secret_item_get_locked(items.first()))
            return std::unexpected(CredentialError::no_storage_access("the keyring holding the entry is locked"));
        return {};
    }

    // Whether a new item can go to the default keyring without the daemon asking the user: it
    // exists (making one asks for its password) and is unlocked.
    static CredentialResult<void> default_keyring_open(SecretService* svc) {
        ErrorHolder err;
        SecretCollection* keyring = secret_collection_for_alias_sync(svc, SECRET_COLLECTION_DEFAULT,
                                                                     SECRET_COLLECTION_NONE, nullptr, err.out());
        if (err.error) return std::unexpected(map_error(err.error));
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

    SecretServiceCredentialStore(std::shared_ptr<std::mutex> mutex, bool may_prompt)
        : mutex_(std::move(mutex)), may_prompt_(may_prompt) {}

    // Shared with the view that never prompts: both reach the same daemon and entries.
    std::shared_ptr<std::mutex> mutex_;
    bool may_prompt_;
    std::unique_ptr<SecretServiceCredentialStore> quiet_;
};

}  // namespace

std::shared_ptr<CredentialStore> make_secret_service_credential_store() {
    return std::make_shared<SecretServiceCredentialStore>();
}

}  // namespace vantrel
