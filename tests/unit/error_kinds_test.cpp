// Failures by kind: each body hands up the kind of its failure for the back end to decide on,
// while the page gets the text alone, exactly as the body wrote it.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "command_test_support.hpp"
#include "commands/api_key.hpp"
#include "commands/conversations.hpp"
#include "commands/dorro.hpp"
#include "commands/imports.hpp"
#include "credential_test_support.hpp"

namespace vantrel {
namespace {

// Drops the value and keeps the error, kind and text together, so that bodies with different
// return types fit the one function type in the table below.
template <class T>
Result<void> outcome(Result<T> r) {
    if (!r) return std::unexpected(std::move(r.error()));
    return {};
}

TEST(ErrorKinds, EachKindReachesThePageAsItsTextAlone) {
    // One failure reached in two ways: body calls the function directly, where the kind can be
    // seen, and command with args goes through the command table, where only the text comes back.
    struct Case {
        const char* command;
        const char* args;
        std::function<Result<void>(cmdtest::Harness&)> body;
        ErrorKind kind;
        const char* text;
    };
    const std::vector<Case> cases = {
        {"get_import_preview", R"({"importId":"missing"})",
         [](cmdtest::Harness& h) { return outcome(get_import_preview("missing", *h.db)); }, ErrorKind::not_found,
         "Import not found: Query returned no rows"},
        {"import_file", R"({"filePath":"/nowhere/scan.pdf"})",
         [](cmdtest::Harness& h) { return outcome(import_file("/nowhere/scan.pdf", *h.db)); }, ErrorKind::refused,
         "Unsupported file type: .pdf. Use CSV or Excel files."},
        {"normalize_import", R"({"importId":"cafe","mapping":{"Amount":"amount"}})",
         [](cmdtest::Harness& h) {
             // The import has to exist, or the lookup would fail before the mapping is examined.
             // The mapping covers Amount but no date column, which is the refusal wanted here.
             EXPECT_TRUE(insert_import(*h.db, "cafe", "Cafe.csv", "2026-03-31T00:00:00+00:00", 1,
                                       R"(["Date","Amount"])", R"([["03/03/2026","45.00"]])"));
             return outcome(normalize_import("cafe", ColumnMapping{{"Amount", "amount"}}, *h.db));
         },
         ErrorKind::refused, "Please map a Date column before confirming."},
        {"save_message", R"({"conversationId":"gone","role":"user","content":"hi"})",
         [](cmdtest::Harness& h) { return outcome(save_message("gone", "user", "hi", *h.db)); }, ErrorKind::conflict,
         "FOREIGN KEY constraint failed"},
        // Nothing listens for the local model server in the test's own network.
        {"dorro_chat", R"({"messages":[{"role":"user","content":"hi"}],"mode":"help"})",
         [](cmdtest::Harness&) { return outcome(dorro_chat({{"user", "hi"}}, "help")); }, ErrorKind::outside_service,
         "Ollama is not running. Start it from Settings or run 'ollama serve' in your terminal."},
        {"get_api_key_status", "{}",
         [](cmdtest::Harness& h) {
             // The table stays dropped for the call through the command table that follows, so
             // both ways meet the same failure.
             h.exec("DROP TABLE settings");
             return outcome(get_api_key_status(*h.db));
         },
         ErrorKind::storage, "no such table: settings"},
    };
    for (const auto& c : cases) {
        // A new harness for each case, so a dropped table or an added import does not reach the
        // next one.
        cmdtest::Harness h(std::make_shared<credtest::MemoryCredentialStore>());
        // Must run before the call by name: what the body prepares in the database, such as the
        // "cafe" import, is needed by that call as well.
        auto direct = c.body(h);
        ASSERT_FALSE(direct) << c.command;
        EXPECT_EQ(direct.error().kind, c.kind) << c.command;
        EXPECT_EQ(direct.error().text, c.text) << c.command;

        auto wire = h.call(c.command, c.args);
        ASSERT_FALSE(wire) << c.command;
        // The error here is a plain string, so the comparison also shows that nothing about the
        // kind has been added to the text.
        EXPECT_EQ(wire.error(), c.text) << c.command;
    }
}

TEST(ErrorKinds, DatabaseFailuresAreSortedByWhatWentWrong) {
    cmdtest::Harness h(std::make_shared<credtest::MemoryCredentialStore>());
    // The owner column refers to the table's own ids, so one table is enough to break a primary
    // key, a unique name and a foreign key.
    h.exec("CREATE TABLE pairs (id TEXT PRIMARY KEY, name TEXT UNIQUE, owner TEXT REFERENCES pairs(id));"
           "INSERT INTO pairs VALUES ('a', 'first', NULL)");
    struct Case {
        const char* sql;
        ErrorKind kind;
    };
    const std::vector<Case> cases = {
        {"INSERT INTO pairs VALUES ('a', 'second', NULL)", ErrorKind::conflict},     // primary key taken
        {"INSERT INTO pairs VALUES ('b', 'first', NULL)", ErrorKind::conflict},      // unique name taken
        {"INSERT INTO pairs VALUES ('c', 'third', 'nobody')", ErrorKind::conflict},  // no such owner
        {"SELECT id FROM pairs WHERE id = 'zzz'", ErrorKind::not_found},            // one row, none there
        {"SELECT nothing FROM pairs", ErrorKind::storage},
    };
    for (const auto& c : cases) {
        auto r = h.db->with_lock([&](Connection& conn) -> Result<std::string> {
            // The inserts go through the same one-row query as the selects. They break a
            // constraint while running, so that error is reported and not the lack of a row. An id
            // of 'zzz' runs cleanly but yields no row, and the unknown column fails before
            // anything is read.
            auto row = conn.query_row(c.sql, [](Row& row) { return row.get<std::string>(0); });
            // The step under test: it turns the database's own error into a failure with a kind.
            if (!row) return std::unexpected(database_failure(row.error()));
            return *row;
        });
        ASSERT_FALSE(r) << c.sql;
        EXPECT_EQ(r.error().kind, c.kind) << c.sql << " -> " << r.error().text;
    }
}

}  // namespace
}  // namespace vantrel
