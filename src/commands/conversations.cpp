#include "commands/conversations.hpp"

#include <algorithm>
#include <utility>

#include "records/record_queries.hpp"
#include "database/connection.hpp"
#include "records/row_mapping.hpp"
#include "records/timestamp.hpp"

namespace vantrel {

Result<Conversation> get_or_create_conversation(std::string worker_id, DatabaseConnection& db) {
    return db.with_lock([&](Connection& conn) -> Result<Conversation> {
        auto existing = conn.query_optional(
            "SELECT id, worker_id, title, created_at, updated_at FROM conversations WHERE worker_id = ?1 "
            "ORDER BY updated_at DESC LIMIT 1",
            record_from_row<Conversation>, worker_id);
        if (!existing) return std::unexpected(database_failure(existing.error()));
        if (*existing) return std::move(**existing);

        Conversation made{new_record_id(), worker_id, std::nullopt, utc_now_rfc3339(), {}};
        made.updated_at = made.created_at;
        auto inserted = conn.execute(
            "INSERT INTO conversations (id, worker_id, title, created_at, updated_at) VALUES (?1, ?2, NULL, ?3, ?4)",
            made.id, worker_id, made.created_at, made.updated_at);
        if (!inserted) return std::unexpected(database_failure(inserted.error()));
        return made;
    });
}

Result<Message> save_message(std::string conversation_id, std::string role, std::string content,
                             DatabaseConnection& db) {
    return db.with_lock([&](Connection& conn) -> Result<Message> {
        Message message{new_record_id(), conversation_id, {std::move(role), std::move(content)}, std::nullopt,
                        utc_now_rfc3339()};
        auto inserted = conn.execute(
            "INSERT INTO messages (id, conversation_id, role, content, metadata_json, created_at) "
            "VALUES (?1, ?2, ?3, ?4, NULL, ?5)",
            message.id, message.conversation_id, message.said.role, message.said.content, message.created_at);
        if (!inserted) return std::unexpected(database_failure(inserted.error()));
        // The newest updated conversation is the worker's current one.
        auto touched = conn.execute("UPDATE conversations SET updated_at = ?1 WHERE id = ?2", message.created_at,
                                    conversation_id);
        if (!touched) return std::unexpected(database_failure(touched.error()));
        return message;
    });
}

Result<std::vector<Message>> get_messages(std::string conversation_id,
                                          std::optional<std::int64_t> limit,
                                          std::optional<std::int64_t> offset,
                                          DatabaseConnection& db) {
    return db.with_lock([&](Connection& conn) -> Result<std::vector<Message>> {
        auto page = conn.query_map(
            "SELECT id, conversation_id, role, content, metadata_json, created_at FROM messages "
            "WHERE conversation_id = ?1 ORDER BY created_at DESC LIMIT ?2 OFFSET ?3",
            record_from_row<Message>, conversation_id, limit.value_or(50), offset.value_or(0));
        if (!page) return std::unexpected(database_failure(page.error()));
        std::reverse(page->begin(), page->end());
        return std::move(*page);
    });
}

Result<void> clear_conversation(std::string conversation_id, DatabaseConnection& db) {
    return db.with_lock([&](Connection& conn) -> Result<void> {
        if (auto r = conn.execute("DELETE FROM messages WHERE conversation_id = ?1", conversation_id); !r)
            return std::unexpected(database_failure(r.error()));
        if (auto r = conn.execute("UPDATE conversations SET updated_at = ?1 WHERE id = ?2", utc_now_rfc3339(),
                                  conversation_id);
            !r)
            return std::unexpected(database_failure(r.error()));
        return {};
    });
}

Result<void> delete_conversation(std::string conversation_id, DatabaseConnection& db) {
    return db.with_lock([&](Connection& conn) -> Result<void> {
        // The messages' foreign key does not cascade, so they go first.
        if (auto r = conn.execute("DELETE FROM messages WHERE conversation_id = ?1", conversation_id); !r)
            return std::unexpected(database_failure(r.error()));
        if (auto r = conn.execute("DELETE FROM conversations WHERE id = ?1", conversation_id); !r)
            return std::unexpected(database_failure(r.error()));
        return {};
    });
}

}  // namespace vantrel
