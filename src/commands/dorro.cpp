#include "commands/dorro.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "ai/chat_stream.hpp"
#include "records/record_queries.hpp"
#include "database/connection.hpp"
#include "local_model/dorro_prompts.hpp"
#include "local_model/runtime.hpp"
#include "net/http_client.hpp"

namespace vantrel {
namespace {

using json = nlohmann::json;
using namespace std::chrono_literals;

}  // namespace

const std::string* dorro_system_prompt(std::string_view mode) {
    if (mode == "help") return &local_model::dorro_help_prompt();
    if (mode == "onboarding") return &local_model::dorro_onboarding_prompt();
    return nullptr;
}

std::string dorro_chat_request_body(const std::string& system_prompt, const std::vector<DorroMessage>& messages) {
    json list = json::array({{{"role", "system"}, {"content", system_prompt}}});
    for (const auto& m : messages) list.push_back({{"role", m.role}, {"content", m.content}});
    return json{{"model", local_model::kDorroModel}, {"messages", std::move(list)}, {"stream", false}}.dump(
        -1, ' ', false, json::error_handler_t::replace);
}

Result<std::string> dorro_chat_with(net::HttpClient& http, const std::string& server_url,
                                    const std::vector<DorroMessage>& messages,
                                    const std::string& mode) {
    const std::string* prompt = dorro_system_prompt(mode);
    if (!prompt) return fail(ErrorKind::refused, fmt::format("Unknown Dorro mode: {}", mode));

    net::HttpRequest request = net::HttpRequest::post(server_url + "/api/chat");
    request.json_body(dorro_chat_request_body(*prompt, messages));
    net::HttpOptions options;
    options.total_timeout = 120s;
    // The conversation stays with the local server, and only its answer is taken for Dorro's.
    options.same_origin_redirects = true;
    auto reply = http.send(request, options);
    if (!reply) {
        if (reply.error().is_connect())
            return fail(ErrorKind::outside_service,
                        "Ollama is not running. Start it from Settings or run 'ollama serve' in your terminal.");
        return fail(ErrorKind::outside_service, fmt::format("Network error: {}", reply.error().message));
    }
    if (reply->status < 200 || reply->status > 299)
        return fail(ErrorKind::outside_service,
            fmt::format("Dorro chat error ({}): {}", net::http_status_text(reply->status), utf8_lossy(reply->body)));
    const json body = json::parse(reply->body, nullptr, false);
    if (body.is_discarded()) return fail(ErrorKind::outside_service, fmt::format("Failed to parse response: {}", net::kBodyDecodeError));
    if (body.is_object()) {
        const auto message = body.find("message");
        if (message != body.end() && message->is_object()) {
            const auto content = message->find("content");
            if (content != message->end() && content->is_string()) return content->get<std::string>();
        }
    }
    return fail(ErrorKind::outside_service, "No content in Dorro's response");
}

Result<std::string> dorro_chat(std::vector<DorroMessage> messages, std::string mode) {
    return dorro_chat_with(net::shared_http_client(), local_model_server_url(), messages, mode);
}

Result<std::vector<DorroHistoryEntry>> get_dorro_history(std::string mode, DatabaseConnection& db) {
    return db.with_lock([&](Connection& conn) -> Result<std::vector<DorroHistoryEntry>> {
        auto st = conn.prepare("SELECT role, message FROM dorro_chats WHERE mode = ?1 ORDER BY created_at ASC");
        if (!st) return std::unexpected(database_failure(st.error()));
        if (auto bound = st->bind(mode); !bound) return std::unexpected(database_failure(bound.error()));
        std::vector<DorroHistoryEntry> entries;
        for (;;) {
            auto stepped = st->step();
            if (!stepped || !*stepped) break;  // a failing step ends the list where it stands
            const Row row = st->row();
            auto role = row.try_get<std::string>(0);
            auto content = row.try_get<std::string>(1);
            if (role && content) entries.push_back({std::move(*role), std::move(*content)});
        }
        return entries;
    });
}

Result<void> save_dorro_message(std::string message, std::string role, std::string mode,
                                DatabaseConnection& db) {
    return db.with_lock([&](Connection& conn) -> Result<void> {
        auto inserted =
            conn.execute("INSERT INTO dorro_chats (message, role, mode) VALUES (?1, ?2, ?3)", message, role, mode);
        if (!inserted) return std::unexpected(database_failure(inserted.error()));
        return {};
    });
}

}  // namespace vantrel
