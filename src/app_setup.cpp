#include "app_setup.hpp"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <system_error>
#include <thread>

#include "app_config.hpp"
#include "commands/api_key.hpp"
#include "database/open.hpp"
#include "ipc/state.hpp"
#include "knowledge_pack/seed.hpp"
#include "knowledge_pack/store.hpp"
#include "services/credential_store.hpp"
#include "platform/desktop_services.hpp"
#include "quickbooks/auth_state.hpp"
#include "services/clock.hpp"
#include "xero/auth_state.hpp"

namespace vantrel {

std::expected<std::filesystem::path, std::string> app_data_dir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg == '/') return std::filesystem::path(xdg) / config::kIdentifier;
    const char* home = std::getenv("HOME");
    if (!home || *home != '/') return std::unexpected(std::string("unknown path"));
    return std::filesystem::path(home) / ".local" / "share" / config::kIdentifier;
}

std::expected<std::filesystem::path, std::string> setup_backend(ipc::StateRegistry& states) {
    auto dir = app_data_dir();
    if (!dir) return std::unexpected("Failed to get app data directory: " + dir.error());
    std::error_code ec;
    std::filesystem::create_directories(*dir, ec);
    if (ec) return std::unexpected("Failed to create app data directory: " + ec.message());
    // The folder holds the database with sign-in and accounting tokens (the
    // web view may have made it first, with looser rights).
    ::chmod(dir->c_str(), 0700);

    auto db = open_database_connection(*dir / "vantrel.db");
    // With its cause: "locked", "read-only file system" and "not a database" need different
    // remedies, and the step alone does not say which one applies.
    if (!db) return std::unexpected("Failed to initialize database: " + db.error().chain());

    states.manage(std::make_shared<DatabaseConnection>(std::move(*db)));
    states.manage(std::make_shared<ApiKeyCache>());
    states.manage(std::make_shared<XeroAuthState>());
    states.manage(std::make_shared<QboAuthState>());
    // The desktop's keyring, where secrets live instead of the database.
    states.manage<CredentialStore>(make_secret_service_credential_store());
    // The date the expiry states count from, the desktop's notifications and default handlers.
    // A clock registered earlier (a test host's fixed one) stays.
    states.manage<Clock>(std::make_shared<SystemClock>());
    states.manage<Notifier>(platform::make_desktop_notifier());
    states.manage<Opener>(platform::make_desktop_opener());

    // Where the packs live; places registered earlier (a test host's own folder) stay.
    states.manage(std::make_shared<KnowledgePackPlaces>(default_knowledge_pack_places()));
    return *dir;
}

void start_knowledge_pack_seeding(std::shared_ptr<ipc::StateRegistry> states) {
    auto* places = states->get<KnowledgePackPlaces>();
    auto* credentials = states->get<CredentialStore>();
    if (!places || !credentials) return;
    auto done = std::make_shared<std::promise<void>>();
    places->seeding = done->get_future().share();
    // The thread holds the registry, so what it uses outlives any caller.
    std::thread([states = std::move(states), places, credentials, done] {
        // Nobody is there to answer a keyring prompt at start-up: a keyring that would have to ask
        // (locked, or none made yet) fails at once, no files are written, and a later start tries
        // again.
        if (auto seeded = seed_knowledge_packs(places->build_time_dir, credentials->without_prompts(),
                                               builtin_knowledge_packs());
            !seeded)
            std::fprintf(stderr, "Warning: Failed to initialize knowledge packs: %s\n", seeded.error().c_str());
        done->set_value();
    }).detach();
}

}  // namespace vantrel
