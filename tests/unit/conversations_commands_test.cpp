// The chat history commands through the command table: one current conversation per worker,
// paging backwards from the newest message, clearing and deleting, and the failure texts.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "command_test_support.hpp"
#include "credential_test_support.hpp"
#include "database/connection.hpp"

namespace vantrel {
namespace {

using nlohmann::json;

// Sends chat history commands with JSON arguments through a test harness and checks the replies
// and, where needed, the rows behind them. Fixture tests each get a fresh harness, so no
// conversation carries over between them. Rows are inserted by SQL where a test needs chosen times
// or many messages, and made through the commands elsewhere. The last test uses threads and file
// storage, ordering the work with two promises so that a deletion stays uncommitted while other
// commands run.
struct ConversationsTest : ::testing::Test {
    cmdtest::Harness h{std::make_shared<credtest::MemoryCredentialStore>()};

    // Throws when the command fails, which gtest reports as a failed test, so callers can use the
    // reply without checking it.
    json call(std::string_view name, const json& args) {
        auto r = h.call(name, args.dump());
        if (!r) throw std::runtime_error(std::string(name) + ": " + r.error());
        return json::parse(*r);
    }
    // An unexpected success comes back as text beginning with ok, so the comparison fails and
    // shows the reply.
    std::string failure(std::string_view name, const json& args) {
        auto r = h.call(name, args.dump());
        return r ? "ok: " + *r : r.error();
    }
    json conversation(const std::string& worker) { return call("get_or_create_conversation", {{"workerId", worker}}); }
    json save(const std::string& id, const std::string& role, const std::string& content) {
        return call("save_message", {{"conversationId", id}, {"role", role}, {"content", content}});
    }
    std::vector<std::string> contents(const json& messages) {
        std::vector<std::string> out;
        for (const auto& m : messages) out.push_back(m["content"]);
        return out;
    }
};

TEST_F(ConversationsTest, CreatesOnceThenReturnsTheSameConversation) {
    const json first = conversation("kavel");
    EXPECT_EQ(first.size(), 5u);
    EXPECT_TRUE(first["title"].is_null());
    EXPECT_EQ(first["worker_id"], "kavel");
    EXPECT_EQ(first["created_at"], first["updated_at"]);
    EXPECT_TRUE(first["created_at"].get<std::string>().ends_with("+00:00"));
    // Equality covers all five fields, so merely looking a conversation up must not move
    // updated_at.
    EXPECT_EQ(conversation("kavel"), first);
    EXPECT_NE(conversation("dorro")["id"], first["id"]);

    // The raw text is checked because the parsed object keeps its keys sorted by name, which would
    // hide the order in which the command writes them.
    const auto raw = h.call("get_or_create_conversation", R"({"workerId":"kavel"})");
    ASSERT_TRUE(raw);
    EXPECT_TRUE(raw->starts_with(R"({"id":")")) << *raw;
    EXPECT_NE(raw->find(R"(","worker_id":"kavel","title":null,"created_at":")"), std::string::npos) << *raw;
}

TEST_F(ConversationsTest, NewestUpdatedConversationIsTheWorkersOwn) {
    // The orphan row is the newest of the three but has no worker, so a lookup that ignored
    // worker_id would pick it.
    h.exec("INSERT INTO conversations (id, worker_id, title, created_at, updated_at) VALUES "
           "('old', 'kavel', 't', '2024-01-01T00:00:00+00:00', '2024-01-01T00:00:00+00:00'),"
           "('new', 'kavel', NULL, '2024-02-01T00:00:00+00:00', '2024-02-01T00:00:00+00:00'),"
           "('orphan', NULL, NULL, '2025-01-01T00:00:00+00:00', '2025-01-01T00:00:00+00:00')");
    EXPECT_EQ(conversation("kavel")["id"], "new");
    save("old", "user", "hello");
    EXPECT_EQ(conversation("kavel")["id"], "old");
    EXPECT_EQ(h.count("SELECT COUNT(*) FROM conversations"), 3);
}

TEST_F(ConversationsTest, SavedMessageIsRepliedAsStored) {
    const std::string id = conversation("kavel")["id"];
    const json saved = save(id, "User", "Ünïcode 📈 | line\nbreak");
    EXPECT_EQ(saved["role"], "User");  // roles are stored as given
    EXPECT_TRUE(saved["metadata_json"].is_null());
    const json page = call("get_messages", {{"conversationId", id}});
    ASSERT_EQ(page.size(), 1u);
    EXPECT_EQ(page[0], saved);
    // Saving a message sets the conversation's updated_at to that same instant, which is what can
    // make it the worker's current one.
    EXPECT_EQ(conversation("kavel")["updated_at"], saved["created_at"]);
}

TEST_F(ConversationsTest, PagesBackwardsOldestFirst) {
    h.exec("INSERT INTO conversations (id, worker_id, created_at, updated_at) VALUES ('c', 'kavel', 'x', 'x')");
    std::string values;
    // The message number stands in for the seconds, padded to three digits so that text order
    // equals number order: 009 sorts before 010, and 099 before 120.
    for (int i = 1; i <= 120; ++i)
        values += (i > 1 ? "," : "") + fmt::format("('m{}', 'c', 'user', '{}', '2024-01-01T00:00:{:03}+00:00')", i, i, i);
    h.exec("INSERT INTO messages (id, conversation_id, role, content, created_at) VALUES " + values);

    auto range = [](int from, int to) {
        std::vector<std::string> out;
        for (int i = from; i <= to; ++i) out.push_back(std::to_string(i));
        return out;
    };
    struct Case {
        json args;
        std::vector<std::string> expected;
    };
    // Offset counts back from the newest message, and the page is then returned oldest first:
    // offset 50 skips 120 down to 71, and limit 50 yields 21 to 70. At offset 100 just 20 remain.
    // A missing or null limit means 50, and a missing or null offset means 0. A negative limit
    // removes the bound, so offset 110 leaves 1 to 10, and a negative offset counts as 0.
    const std::vector<Case> cases = {
        {{{"conversationId", "c"}, {"limit", 50}, {"offset", 0}}, range(71, 120)},
        {{{"conversationId", "c"}, {"limit", 50}, {"offset", 50}}, range(21, 70)},
        {{{"conversationId", "c"}, {"limit", 50}, {"offset", 100}}, range(1, 20)},
        {{{"conversationId", "c"}, {"limit", 50}, {"offset", 120}}, {}},
        {{{"conversationId", "c"}}, range(71, 120)},
        {{{"conversationId", "c"}, {"limit", nullptr}, {"offset", nullptr}}, range(71, 120)},
        {{{"conversationId", "c"}, {"limit", -1}, {"offset", 110}}, range(1, 10)},
        {{{"conversationId", "c"}, {"limit", 3}, {"offset", -5}}, range(118, 120)},
        {{{"conversationId", "unknown"}}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(contents(call("get_messages", c.args)), c.expected) << c.args.dump();
}

TEST_F(ConversationsTest, ClearKeepsTheConversationDeleteRemovesBoth) {
    const json kept = conversation("kavel");
    const std::string id = kept["id"];
    save(id, "user", "a");
    save(id, "assistant", "b");

    EXPECT_TRUE(call("clear_conversation", {{"conversationId", id}}).is_null());
    EXPECT_TRUE(call("get_messages", {{"conversationId", id}}).empty());
    const json after = conversation("kavel");
    EXPECT_EQ(after["id"], id);
    // kept was read before the two saves, so the increase spans the saves and the clear together.
    EXPECT_GT(after["updated_at"].get<std::string>(), kept["updated_at"].get<std::string>());

    save(id, "user", "c");
    EXPECT_TRUE(call("delete_conversation", {{"conversationId", id}}).is_null());
    // The clear had already removed a and b; this zero shows that the delete took c along with its
    // conversation.
    EXPECT_EQ(h.count("SELECT COUNT(*) FROM messages"), 0);
    EXPECT_NE(conversation("kavel")["id"], id);

    EXPECT_TRUE(call("clear_conversation", {{"conversationId", "unknown"}}).is_null());
    EXPECT_TRUE(call("delete_conversation", {{"conversationId", "unknown"}}).is_null());
}

TEST_F(ConversationsTest, FailureTexts) {
    // The database's own constraint message reaches the caller unchanged, and the refused message
    // leaves no row.
    EXPECT_EQ(failure("save_message", {{"conversationId", "missing"}, {"role", "user"}, {"content", "x"}}),
              "FOREIGN KEY constraint failed");
    EXPECT_EQ(h.count("SELECT COUNT(*) FROM messages"), 0);
    EXPECT_EQ(failure("get_or_create_conversation", json::object()),
              "invalid args `workerId` for command `get_or_create_conversation`: command get_or_create_conversation "
              "missing required key workerId");
    EXPECT_TRUE(failure("get_messages", {{"conversationId", "c"}, {"limit", 1.5}}).starts_with("invalid args `limit`"));
    // This offset is 2 to the power of 63, one more than a signed 64-bit integer can hold.
    EXPECT_TRUE(failure("get_messages", {{"conversationId", "c"}, {"offset", 9223372036854775808ull}})
                    .starts_with("invalid args `offset`"));
}

// Opening the assistant looks for the worker's conversation and, finding none, makes it. During a
// long deletion (an import of many rows) it waits for the deletion to commit without holding up
// the other commands, and is answered once the deletion has ended.
TEST(ConversationsBesideADeletion, OpeningTheAssistantWaitsWithoutHoldingUpTheOtherCommands) {
    cmdtest::Harness h{std::make_shared<credtest::MemoryCredentialStore>(),
                       std::make_shared<ipc::NullEventSink>(), cmdtest::Storage::file};
    h.exec("INSERT INTO customers (id, name, created_at, updated_at, source) VALUES "
           "('c1', 'Ada', 't', 't', 'import'), ('c2', 'Bo', 't', 't', 'import')");
    std::promise<void> begun, release;
    auto deleting = std::async(std::launch::async, [&] {
        return h.db->with_writer("Failed to delete transactions", [&](SqlTransaction& tx) -> Result<void> {
            if (!tx.connection().execute("DELETE FROM customers")) return fail(ErrorKind::storage, "delete");
            // Signalled after the DELETE has run, so from here the writer is held and the rows are
            // gone solely inside this open transaction.
            begun.set_value();
            release.get_future().wait();
            if (!tx.commit()) return fail(ErrorKind::storage, "commit");
            return {};
        });
    });
    begun.get_future().wait();

    auto opening = std::async(std::launch::async, [&] {
        return h.call("get_or_create_conversation", R"({"workerId":"kavel"})");
    });
    // Bounded only so that a command held up for good fails the test instead of hanging it.
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Waits until a statement is queued for the writer, so that the other commands really run
    // beside a blocked one. The loop also ends if opening finishes early, which the check of
    // opening_waited then reports.
    while (h.db->statements_waiting_for_writer() == 0 &&
           opening.wait_for(std::chrono::seconds(0)) != std::future_status::ready &&
           std::chrono::steady_clock::now() < bound)
        std::this_thread::yield();
    auto others = std::async(std::launch::async, [&] {
        return std::pair{h.call("get_customers"), h.call("get_setting", R"({"key":"ai_name"})")};
    });
    const bool answered = others.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    const bool opening_waited = opening.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
    // Comes before the assertions that follow: futures from std::async block in their destructors,
    // so leaving the test before this point would wait for good on the deletion.
    release.set_value();
    EXPECT_TRUE(answered);
    EXPECT_TRUE(opening_waited);
    // Getting the result waits for the deletion to end, so the counts at the bottom see the
    // committed state.
    ASSERT_TRUE(deleting.get());
    const auto [customers, setting] = others.get();
    ASSERT_TRUE(customers) << customers.error();
    EXPECT_EQ(json::parse(*customers).size(), 2u);  // the deletion had not committed yet
    EXPECT_EQ(setting, "null");

    const auto opened = opening.get();
    ASSERT_TRUE(opened) << opened.error();
    EXPECT_EQ(json::parse(*opened)["worker_id"], "kavel");
    EXPECT_EQ(h.count("SELECT COUNT(*) FROM conversations"), 1);
    EXPECT_EQ(h.count("SELECT COUNT(*) FROM customers"), 0);
}

}  // namespace
}  // namespace vantrel
