#pragma once

// Runs commands the way the page does: by name, with a JSON argument object, through the real
// command table and router, over an in-memory database (or a file in a temporary folder) and a
// chosen credential store.

#include <memory>
#include <stdexcept>
#include <string>

#include "command_table.hpp"
#include "commands/api_key.hpp"
#include "database_test_support.hpp"
#include "database/open.hpp"
#include "ipc/router.hpp"
#include "knowledge_pack/store.hpp"
#include "services/credential_store.hpp"

namespace vantrel::cmdtest {

// A database file is needed where a command works on connections of its own beside the shared
// one (long reads and writes); in memory those run under the shared lock.
enum class Storage { memory, file };

struct Harness {
    explicit Harness(std::shared_ptr<CredentialStore> credential_store,
                     std::shared_ptr<ipc::EventSink> events = std::make_shared<ipc::NullEventSink>(),
                     Storage storage = Storage::memory)
        : folder(storage == Storage::file ? std::make_unique<dbtest::TempDir>() : nullptr),
          store(std::move(credential_store)) {
        auto opened = open_database_connection(folder ? *folder / "vantrel.db" : std::filesystem::path(":memory:"));
        if (!opened) throw std::runtime_error(opened.error().chain());
        db = std::make_shared<DatabaseConnection>(std::move(*opened));
        auto states = std::make_shared<ipc::StateRegistry>();
        states->manage(db);
        states->manage(cache);
        states->manage<CredentialStore>(store);
        states->manage(packs);
        router = std::make_unique<ipc::Router>(command_table(), std::move(states), std::move(events));
    }

    std::expected<std::string, std::string> call(std::string_view name, std::string args = "{}") {
        return router->call(name, std::move(args));
    }

    // Runs SQL straight on the connection (fixtures and checks).
    void exec(const std::string& sql) {
        auto guard = db->lock();
        if (!guard) throw std::runtime_error("poisoned");
        if (auto r = (*guard)->execute_batch(sql); !r) throw std::runtime_error(sql + ": " + r.error().text());
    }
    std::int64_t count(const std::string& sql) {
        auto guard = db->lock();
        if (!guard) throw std::runtime_error("poisoned");
        auto r = (*guard)->query_value<std::int64_t>(sql);
        if (!r) throw std::runtime_error(sql + ": " + r.error().text());
        return *r;
    }

    std::unique_ptr<dbtest::TempDir> folder;  // outlives the database in it
    std::shared_ptr<CredentialStore> store;
    std::shared_ptr<DatabaseConnection> db;
    std::shared_ptr<ApiKeyCache> cache = std::make_shared<ApiKeyCache>();
    // No packs unless a test puts a folder here.
    std::shared_ptr<KnowledgePackPlaces> packs = std::make_shared<KnowledgePackPlaces>(KnowledgePackPlaces{
        "/nonexistent/vantrel-test-packs", [] {
            return std::expected<std::filesystem::path, std::string>("/nonexistent/vantrel-test-bin/test");
        }});
    std::unique_ptr<ipc::Router> router;
};

}  // namespace vantrel::cmdtest
