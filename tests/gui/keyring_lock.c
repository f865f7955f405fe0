// Locks and unlocks the session's login keyring from a journey, as the desktop
// does: locked, as a fresh start of the keyring daemon or a screen lock leaves
// it; unlocked with its password, as signing in to the desktop does, with no
// prompt.
//   keyring-lock lock
//   keyring-lock unlock <password>
// Exits 0 when the keyring is in the state asked for, 1 (with the reason on
// standard error) otherwise.
#define SECRET_API_SUBJECT_TO_CHANGE
#include <libsecret/secret.h>
#include <stdio.h>
#include <string.h>

static const char kLogin[] = "/org/freedesktop/secrets/collection/login";

static int fail(const char* what, GError* error) {
    fprintf(stderr, "keyring-lock: %s: %s\n", what, error ? error->message : "refused");
    if (error) g_error_free(error);
    return 1;
}

int main(int argc, char** argv) {
    const int lock = argc == 2 && strcmp(argv[1], "lock") == 0;
    const int unlock = argc == 3 && strcmp(argv[1], "unlock") == 0;
    if (!lock && !unlock) {
        fprintf(stderr, "usage: keyring-lock lock | keyring-lock unlock <password>\n");
        return 2;
    }
    GError* error = NULL;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, NULL, &error);
    if (!service) return fail("no Secret Service", error);
    GDBusConnection* bus = g_dbus_proxy_get_connection(G_DBUS_PROXY(service));
    GVariant* reply;
    if (lock) {
        const gchar* paths[] = {kLogin, NULL};
        reply = g_dbus_connection_call_sync(bus, "org.freedesktop.secrets", "/org/freedesktop/secrets",
                                             "org.freedesktop.Secret.Service", "Lock",
                                             g_variant_new("(^ao)", paths), G_VARIANT_TYPE("(aoo)"),
                                             G_DBUS_CALL_FLAGS_NONE, -1, NULL, &error);
    } else {
        // The daemon's own way in for the desktop's sign-in: the password, sent over the
        // session libsecret opened on this same connection.
        SecretValue* password = secret_value_new(argv[2], -1, "text/plain");
        GVariant* secret = secret_service_encode_dbus_secret(service, password);
        secret_value_unref(password);
        reply = g_dbus_connection_call_sync(bus, "org.freedesktop.secrets", "/org/freedesktop/secrets",
                                             "org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface",
                                             "UnlockWithMasterPassword", g_variant_new("(o@(oayays))", kLogin, secret),
                                             NULL, G_DBUS_CALL_FLAGS_NONE, -1, NULL, &error);
    }
    if (!reply) return fail(lock ? "lock" : "unlock", error);
    g_variant_unref(reply);

    // The state as the daemon now reports it.
    SecretCollection* login = secret_collection_new_for_dbus_path_sync(service, kLogin, SECRET_COLLECTION_NONE, NULL, &error);
    if (!login) return fail("no login keyring", error);
    const gboolean locked = secret_collection_get_locked(login);
    g_object_unref(login);
    g_object_unref(service);
    if (locked != (lock ? TRUE : FALSE)) return fail(lock ? "still unlocked" : "still locked", NULL);
    return 0;
}
