#include "commands/chat.hpp"

#include <fmt/format.h>

#include <optional>
#include <utility>

#include "ai/business_context.hpp"
#include "ai/chat_stream.hpp"
#include "ai/context_plan.hpp"
#include "ai/knowledge.hpp"
#include "ai/persona.hpp"
#include "commands/api_key.hpp"
#include "database/connection.hpp"
#include "event_table.hpp"
#include "ipc/events.hpp"
#include "ipc/record.hpp"
#include "knowledge_pack/store.hpp"
#include "net/http_client.hpp"

namespace vantrel {

Result<std::string> get_local_model(DatabaseConnection& db) {
    return db.with_lock([](Connection& conn) -> Result<std::string> {
        auto value = conn.query_optional("SELECT value FROM settings WHERE key = 'local_model'",
                                         [](Row& row) { return row.get<std::optional<std::string>>(0); });
        if (!value) return std::unexpected(database_failure(value.error()));
        if (*value && **value) return std::move(***value);
        return std::string(kDefaultLocalModel);
    });
}

Result<ContextCoverage> get_business_context_coverage(DatabaseConnection& db) {
    return with_kind(ErrorKind::storage, read_business_context_coverage(db));
}

std::string latest_user_query(const std::vector<ChatMessage>& history) {
    for (auto it = history.rbegin(); it != history.rend(); ++it)
        if (it->role == "user") return it->content;
    return {};
}

std::string assemble_system_prompt(std::string_view knowledge, std::string_view business_context) {
    if (knowledge.empty())
        return fmt::format("{}\n\nHere is the user's business data:\n{}", kKavelPersonaPrompt, business_context);
    return fmt::format("{}\n\n{}\n\nHere is the user's business data:\n{}", kKavelPersonaPrompt, knowledge,
                       business_context);
}

Result<KavelPrompt> build_kavel_system_prompt(const std::vector<ChatMessage>& history, std::string_view mode,
                                              DatabaseConnection& db, KnowledgePackSource& packs) {
    auto context = build_business_context(db);
    if (!context) return fail(ErrorKind::storage, std::move(context.error()));
    const ContextPlan plan = debug_context_plan(latest_user_query(history), std::string(mode), context->industry);
    KnowledgeContext knowledge = build_knowledge_context(plan, kKavelWorkerId, packs);
    return KavelPrompt{assemble_system_prompt(knowledge.text, context->text), std::move(knowledge.packs)};
}

namespace {

// Sent before the task starts, so it reaches the page ahead of the answer's first piece.
void tell_packs_sent(const ipc::AppHandle& app, const std::vector<std::string>& packs) {
    std::string payload;
    ipc::write_json(payload, packs);
    (void)app.emit(events::kKavelStreamPacks, payload);
}

}  // namespace

Result<void> chat_with_kavel(std::vector<ChatMessage> messages, DatabaseConnection& db,
                             ApiKeyCache& cache, CredentialStore& store,
                             KnowledgePackPlaces& places, const ipc::AppHandle& app) {
    auto credentials = get_api_credentials(cache, store);
    if (!credentials) return std::unexpected(credentials.error());
    KnowledgePackStore packs(store, places);
    auto prompt = build_kavel_system_prompt(messages, "cloud", db, packs);
    if (!prompt) return std::unexpected(prompt.error());

    tell_packs_sent(app, prompt->packs);
    CloudChatTask task{std::move(credentials->api_key), std::move(credentials->provider), std::move(prompt->text),
                       std::move(messages)};
    app.spawn([app, task = std::move(task)]() mutable {
        stream_cloud_chat(app, std::move(task), net::shared_http_client());
    });
    return {};
}

Result<void> chat_with_kavel_local(std::vector<ChatMessage> messages, DatabaseConnection& db,
                                   CredentialStore& store, KnowledgePackPlaces& places,
                                   const ipc::AppHandle& app) {
    KnowledgePackStore packs(store, places);
    auto prompt = build_kavel_system_prompt(messages, "local", db, packs);
    if (!prompt) return std::unexpected(prompt.error());
    auto model = get_local_model(db);
    if (!model) return std::unexpected(model.error());

    tell_packs_sent(app, prompt->packs);
    LocalChatTask task{std::move(*model), std::move(prompt->text), std::move(messages)};
    app.spawn([app, task = std::move(task)]() mutable {
        stream_local_chat(app, std::move(task), net::shared_http_client());
    });
    return {};
}

}  // namespace vantrel
