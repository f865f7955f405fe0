#pragma once
// The analyst's two chat commands. Each builds the system prompt (persona, knowledge packs for the
// newest question, the business's figures), tells the page which packs went with it
// (`kavel-stream-packs`), starts a task that streams the answer to the page as `kavel-stream*`
// events, and returns at once.

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "ai/business_context.hpp"
#include "records/chat_records.hpp"
#include "error.hpp"

namespace vantrel {

class ApiKeyCache;
class CredentialStore;
class DatabaseConnection;
class KnowledgePackSource;
struct KnowledgePackPlaces;
namespace ipc {
class AppHandle;
}
namespace net {
class HttpClient;
}

inline constexpr std::string_view kDefaultLocalModel = "llama3:8b";

// The `local_model` setting, or "llama3:8b" when there is none.
Result<std::string> get_local_model(DatabaseConnection& db);

// How much of the records the next question sends: the totals cover every row, the listed rows
// are the newest transactions and the customers of highest lifetime value.
Result<ContextCoverage> get_business_context_coverage(DatabaseConnection& db);

// The content of the newest message whose role is exactly "user"; empty when there is none.
std::string latest_user_query(const std::vector<ChatMessage>& history);

// Persona, then the knowledge part when there is one, then the business's figures.
std::string assemble_system_prompt(std::string_view knowledge, std::string_view business_context);

// The whole system prompt of a request in `mode` ("cloud" or "local"), and the knowledge packs in it.
struct KavelPrompt {
    std::string text;
    std::vector<std::string> packs;
};
Result<KavelPrompt> build_kavel_system_prompt(const std::vector<ChatMessage>& history, std::string_view mode,
                                              DatabaseConnection& db, KnowledgePackSource& packs);

Result<void> chat_with_kavel(std::vector<ChatMessage> messages, DatabaseConnection& db,
                             ApiKeyCache& cache, CredentialStore& store,
                             KnowledgePackPlaces& places, const ipc::AppHandle& app);

Result<void> chat_with_kavel_local(std::vector<ChatMessage> messages, DatabaseConnection& db,
                                   CredentialStore& store, KnowledgePackPlaces& places,
                                   const ipc::AppHandle& app);

}  // namespace vantrel
