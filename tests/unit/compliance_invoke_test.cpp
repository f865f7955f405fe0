// The compliance register driven through the headless host with its clock pinned: status
// boundaries (in UTC and in a zone ahead of it), updates, search, the catalogue, the CSV bytes,
// the file limits and refusals, the refresh transitions and the score.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "compliance_test_support.hpp"
#include "database_test_support.hpp"

namespace vantrel {
namespace {

using compliancetest::InvokeSession;
using nlohmann::json;
namespace fs = std::filesystem;

// 12:00 UTC on 1 March 2025: yesterday is 28 February, +30 is 31 March, +90 is 30 May.
constexpr const char* kNoon = "2025-03-01T12:00:00Z";

// Gives the id of a new business. Documents need one, because their `user_id` must match a stored
// row.
std::string make_business(InvokeSession& s) { return s.ok("create_business", R"({"name":"Harbour Cafe"})")["id"]; }

// Returns the whole reply, refusals included, so callers can check "ok", "value" or "error".
// `file_data` is JSON text put into the request unchanged: "null" sends no file, "[]" an empty
// one. Owner, name and category are filled in, the last two just where the caller left them out.
json create(InvokeSession& s, const std::string& business, json fields, const std::string& file_data = "null") {
    fields["user_id"] = business;
    if (!fields.contains("name")) fields["name"] = "Doc";
    if (!fields.contains("category")) fields["category"] = "staff";
    return s.call("create_compliance_document", R"({"input":)" + fields.dump() + R"(,"fileData":)" + file_data + "}");
}

// Keeps the order of the reply, so a comparison checks sorting as well as content.
std::vector<std::string> names(const json& docs) {
    std::vector<std::string> out;
    for (const auto& d : docs) out.push_back(d["name"]);
    return out;
}

// Counted in days from 1 March: 28 February is -1 and expired, 0 to 30 is very soon, 31 to 90 is
// soon, and 31 May at +91 is valid. "2025-3-5" shows that a date without leading zeros is
// understood.
TEST(ComplianceInvoke, StatusFollowsTheUtcDateAtEachBoundary) {
    struct Case {
        json expiry;
        const char* status;
    };
    const std::vector<Case> cases = {
        {nullptr, "no_expiry"},
        {"2025-3-5", "expiring_very_soon"},
        {"2025-02-28", "expired"},
        {"2025-03-01", "expiring_very_soon"},
        {"2025-03-31", "expiring_very_soon"},
        {"2025-04-01", "expiring_soon"},
        {"2025-05-30", "expiring_soon"},
        {"2025-05-31", "valid"},
    };
    dbtest::TempDir home;
    InvokeSession s(home.path(), kNoon);
    const std::string business = make_business(s);
    for (const auto& c : cases) {
        json fields = json::object();
        if (!c.expiry.is_null()) fields["expiry_date"] = c.expiry;
        const json reply = create(s, business, fields);
        ASSERT_EQ(reply["ok"], true) << reply.dump();
        EXPECT_EQ(reply["value"]["status"], c.status) << c.expiry.dump();
    }
}

// 22:00 UTC on 28 February is 08:00 on 1 March in a zone ten hours ahead: today is still the 28th.
TEST(ComplianceInvoke, AZoneAheadOfUtcStillCountsFromTheUtcDate) {
    struct Case {
        const char* expiry;
        const char* status;
    };
    const std::vector<Case> cases = {
        {"2025-02-27", "expired"},
        {"2025-02-28", "expiring_very_soon"},  // the local calendar's yesterday
        {"2025-03-30", "expiring_very_soon"},  // +30 by UTC
        {"2025-03-31", "expiring_soon"},       // +30 by the local calendar, +31 by UTC
        {"2025-05-29", "expiring_soon"},
        {"2025-05-30", "valid"},
    };
    dbtest::TempDir home;
    {
        // In a POSIX zone string the sign is reversed: "AEST-10" is ten hours ahead of UTC. The
        // block ends this session before the database is edited directly.
        InvokeSession s(home.path(), "2025-02-28T22:00:00Z", "AEST-10");
        const std::string business = make_business(s);
        for (const auto& c : cases) {
            // The expiry date doubles as the name, so that each stored row can be matched to its
            // case after the refresh.
            const json reply = create(s, business, {{"name", c.expiry}, {"expiry_date", c.expiry}});
            ASSERT_EQ(reply["ok"], true) << reply.dump();
            EXPECT_EQ(reply["value"]["status"], c.status) << c.expiry;
        }
    }
    // Stored as "valid" by hand, the refresh in the same zone agrees with creation.
    {
        auto conn = dbtest::open_raw(compliancetest::data_folder(home.path()) / "vantrel.db");
        // Setting all rows to "valid" gives the refresh work to do: five of the six cases have to
        // move away from it.
        ASSERT_TRUE(conn.execute_batch("UPDATE compliance_documents SET status = 'valid'"));
    }
    InvokeSession s(home.path(), "2025-02-28T22:00:00Z", "AEST-10");
    s.ok("check_expiring_compliance_documents");
    // The statuses are read again from the full list, which also holds the row that stays valid.
    for (const auto& d : s.ok("get_all_compliance_documents")) {
        for (const auto& c : cases) {
            if (d["name"] == c.expiry) {
                EXPECT_EQ(d["status"], c.status) << c.expiry;
            }
        }
    }
}

// A document's dates are days of the calendar (stored in their four-two-two form) and it cannot
// expire before it was issued: at creation, and at an update, where a date left alone must still
// fit the one given. A refused change writes nothing.
TEST(ComplianceInvoke, DocumentDatesThatCannotBeTogetherAreRefused) {
    struct Case {
        json issue;   // null: not given
        json expiry;
        const char* answer;  // the stored expiry ("" for none), or the refusal
    };
    // An empty string counts as a given date and is refused, unlike a date left out. 29 February
    // is accepted for 2024, a leap year, and days such as 31 April are refused instead of rolling
    // over into the next month.
    const std::vector<Case> creates = {
        {"2024-03-01", "2025-03-01", "2025-03-01"},
        {"2025-03-01", "2025-03-01", "2025-03-01"},  // issued and expiring the same day
        {"2024-2-29", "2025-3-1", "2025-03-01"},
        {nullptr, "2025-03-01", "2025-03-01"},
        {"2024-03-01", nullptr, ""},
        {"2025-03-02", "2025-03-01", "The document expires before it was issued"},
        {"2025-02-31", "2026-03-01", "The issue date is not a date"},
        {"not a date", nullptr, "The issue date is not a date"},
        {"", nullptr, "The issue date is not a date"},
        {nullptr, "2025-13-01", "The expiry date is not a date"},
        {nullptr, "2025-02-30", "The expiry date is not a date"},
        {nullptr, "2027-04-31", "The expiry date is not a date"},
        {"2027-04-31", nullptr, "The issue date is not a date"},
        {nullptr, "2025-03-01x", "The expiry date is not a date"},
        {nullptr, "", "The expiry date is not a date"},
    };
    dbtest::TempDir home;
    InvokeSession s(home.path(), kNoon);
    const std::string business = make_business(s);
    std::size_t stored = 0;
    for (const auto& c : creates) {
        json fields = json::object();
        if (!c.issue.is_null()) fields["issue_date"] = c.issue;
        if (!c.expiry.is_null()) fields["expiry_date"] = c.expiry;
        const json reply = create(s, business, fields);
        // The reply decides the branch, yet a wrong decision still fails: an accepted document's
        // expiry cannot equal a refusal text, nor a refusal equal a date.
        if (reply["ok"] == true) {
            ++stored;
            EXPECT_EQ(reply["value"]["expiry_date"].is_null() ? "" : reply["value"]["expiry_date"], c.answer)
                << fields.dump();
        } else {
            EXPECT_EQ(reply["error"], c.answer) << fields.dump();
        }
    }
    // Counts the accepted rows, so a refusal that had stored its document anyway would show here.
    EXPECT_EQ(s.ok("get_all_compliance_documents").size(), stored);

    // Issued 1 March 2024, expiring 1 March 2025.
    const json doc = create(s, business, {{"issue_date", "2024-03-01"}, {"expiry_date", "2025-03-01"}})["value"];
    // The rows run in order on one document. The first five are refused and leave 2024-03-01 to
    // 2025-03-01; the sixth moves both dates to 2025-02-01; the seventh moves the issue date back
    // a day and keeps that expiry; the last moves the expiry alone. Reordering them changes the
    // answers.
    const std::vector<Case> updates = {
        {nullptr, "2024-02-29", "The document expires before it was issued"},  // before the stored issue
        {"2025-03-02", nullptr, "The document expires before it was issued"},  // after the stored expiry
        {"2025-03-02", "2024-03-01", "The document expires before it was issued"},
        {nullptr, "2025-02-29", "The expiry date is not a date"},
        {"", nullptr, "The issue date is not a date"},
        {"2025-02-01", "2025-02-01", "2025-02-01"},  // both moved together
        {"2025-01-31", nullptr, "2025-02-01"},
        {nullptr, "2026-2-1", "2026-02-01"},
    };
    for (const auto& c : updates) {
        // The notes carry the expected answer as a marker. They would be acceptable alone, so
        // finding them missing after a refusal proves that the update is applied whole or not at
        // all.
        json input = {{"id", doc["id"]}, {"notes", c.answer}};
        if (!c.issue.is_null()) input["issue_date"] = c.issue;
        if (!c.expiry.is_null()) input["expiry_date"] = c.expiry;
        const json reply = s.call("update_compliance_document", json{{"input", input}}.dump());
        if (reply["ok"] == true) {
            EXPECT_EQ(reply["value"]["expiry_date"], c.answer) << input.dump();
            EXPECT_EQ(reply["value"]["notes"], c.answer) << input.dump();
        } else {
            EXPECT_EQ(reply["error"], c.answer) << input.dump();
            EXPECT_NE(s.ok("get_compliance_document", json{{"id", doc["id"]}}.dump())["notes"], c.answer)
                << input.dump();
        }
    }
    const json last = s.ok("get_compliance_document", json{{"id", doc["id"]}}.dump());
    EXPECT_EQ(last["issue_date"], "2025-01-31");
    // The last expiry, 2026-02-01, is 337 days ahead, so the status was worked out again along
    // with the date.
    EXPECT_EQ(last["status"], "valid");
}

TEST(ComplianceInvoke, UpdatesSetOnlyWhatIsGiven) {
    dbtest::TempDir home;
    InvokeSession s(home.path(), kNoon);
    const std::string business = make_business(s);
    const json doc = create(s, business, {{"name", "Liquor Licence"}, {"expiry_date", "2025-03-10"}})["value"];
    const std::string id = doc["id"];
    // The reminder days were not given, so this is the default. Further down an empty string is
    // kept as it is and does not turn into the default.
    EXPECT_EQ(doc["reminder_days"], "90,30,14,7");
    EXPECT_EQ(doc["created_at"], "2025-03-01T12:00:00+00:00");
    EXPECT_EQ(doc["updated_at"], doc["created_at"]);
    EXPECT_EQ(create(s, business, {{"reminder_days", ""}})["value"]["reminder_days"], "");

    // Only the id: `updated_at` alone.
    json updated = s.ok("update_compliance_document", json{{"input", {{"id", id}}}}.dump());
    EXPECT_EQ(updated, doc);  // the clock stands still, so even `updated_at` reads the same

    struct Case {
        json input;
        const char* expiry;
        const char* status;
    };
    // Each row builds on the one before. The second and third send no usable expiry, the third an
    // explicit null, and still show 2025-02-01: null leaves a field alone and does not clear it.
    // 2025-05-01 is 61 days ahead, hence "expiring_soon".
    const std::vector<Case> cases = {
        {{{"expiry_date", "2025-02-01"}}, "2025-02-01", "expired"},
        {{{"notes", "renewed"}}, "2025-02-01", "expired"},  // no expiry given: status untouched
        {{{"expiry_date", nullptr}, {"name", "Renamed"}}, "2025-02-01", "expired"},
        {{{"expiry_date", "2025-05-01"}}, "2025-05-01", "expiring_soon"},
    };
    for (const auto& c : cases) {
        json input = c.input;
        input["id"] = id;
        updated = s.ok("update_compliance_document", json{{"input", input}}.dump());
        EXPECT_EQ(updated["expiry_date"], c.expiry) << input.dump();
        EXPECT_EQ(updated["status"], c.status) << input.dump();
    }
    // Name and notes come from earlier rows, so later updates that did not mention them left them
    // alone.
    EXPECT_EQ(updated["name"], "Renamed");
    EXPECT_EQ(updated["notes"], "renewed");
    // The array form of the input, in field order.
    updated = s.ok("update_compliance_document",
                   json{{"input", {id, nullptr, "insurance", nullptr, nullptr, nullptr, "Ann", nullptr, nullptr,
                                   nullptr, nullptr}}}
                       .dump());
    EXPECT_EQ(updated["category"], "insurance");
    EXPECT_EQ(updated["holder_name"], "Ann");
    EXPECT_EQ(s.error("update_compliance_document", R"({"input":{"id":"no-such-id","name":"x"}})"),
              "Query returned no rows");
    // Reading an unknown id gives null and no error, while updating one, just above, is an error.
    EXPECT_EQ(s.ok("get_compliance_document", R"({"id":"no-such-id"})"), nullptr);
    EXPECT_EQ(s.error("create_compliance_document", R"({"input":{"user_id":"nobody","name":"n","category":"c"}})"),
              "FOREIGN KEY constraint failed");
    // The missing field is reported while the arguments are read, so the unknown owner "x" does
    // not come into it.
    EXPECT_EQ(s.error("create_compliance_document", R"({"input":{"user_id":"x","name":"n"}})"),
              "invalid args `input` for command `create_compliance_document`: missing field `category`");
}

TEST(ComplianceInvoke, ListsSearchAndFilters) {
    dbtest::TempDir home;
    InvokeSession s(home.path(), kNoon);
    const std::string business = make_business(s);
    create(s, business, {{"name", "First Aid Certificate"}, {"expiry_date", "2025-06-01"}, {"holder_name", "Ann"}});
    create(s, business, {{"name", "No Date"}, {"notes", "kept 100% digital"}});
    create(s, business, {{"name", "Blank Date"}, {"category", "business"}});
    create(s, business,
           {{"name", "Police Check"}, {"expiry_date", "2025-02-01"}, {"document_number", "NPC-77"},
            {"subcategory", "National Police Check"}});
    // An empty expiry date is refused now; one stored before then still lists first (it is not NULL).
    ASSERT_TRUE(dbtest::open_raw(compliancetest::data_folder(home.path()) / "vantrel.db")
                    .execute_batch("UPDATE compliance_documents SET expiry_date = '' WHERE name = 'Blank Date'"));

    // Sorted by expiry date as text: the empty string, then February, then June, with the document
    // that has no date at the end.
    EXPECT_EQ(names(s.ok("get_all_compliance_documents")),
              (std::vector<std::string>{"Blank Date", "Police Check", "First Aid Certificate", "No Date"}));
    struct Case {
        const char* query;
        std::vector<std::string> found;
    };
    // The query is matched without regard to case, and its `%` and `_` act as wildcards. "a%c"
    // finds "First Aid Certificate" by name, and "Police Check" through its subcategory "National
    // Police Check", since its name has no "a".
    const std::vector<Case> cases = {
        {"", {"Blank Date", "Police Check", "First Aid Certificate", "No Date"}},
        {"first aid", {"First Aid Certificate"}},
        {"national police", {"Police Check"}},  // subcategory
        {"ann", {"First Aid Certificate"}},     // holder
        {"100%", {"No Date"}},                  // notes
        {"F_rst", {"First Aid Certificate"}},   // `_` is a wildcard
        {"a%c", {"Police Check", "First Aid Certificate"}},  // `%` too
        {"NPC-77", {}},  // document numbers are not searched
    };
    for (const auto& c : cases)
        EXPECT_EQ(names(s.ok("search_compliance_documents", json{{"query", c.query}}.dump())), c.found) << c.query;
    EXPECT_EQ(names(s.ok("get_compliance_documents_by_status", R"({"status":"expired"})")),
              std::vector<std::string>{"Police Check"});
    // Unlike the search, the status filter does distinguish upper and lower case.
    EXPECT_EQ(s.ok("get_compliance_documents_by_status", R"({"status":"Expired"})"), json::array());
    EXPECT_EQ(names(s.ok("get_compliance_documents_by_category", R"({"category":"business"})")),
              std::vector<std::string>{"Blank Date"});
}

TEST(ComplianceInvoke, CategoryCatalogueByIndustry) {
    dbtest::TempDir home;
    InvokeSession s(home.path(), kNoon);
    struct Case {
        const char* args;
        std::size_t count;
    };
    // The counts fit together: 18 entries come back for retail and for a name the catalogue does
    // not know, hospitality and trades each add 8, professional services add 2, and 18 + 8 + 8 + 2
    // is the full 36. Leaving the industry out and sending null both give the full list, but an
    // empty string does not.
    const std::vector<Case> cases = {
        {"{}", 36},
        {R"({"industry":null})", 36},
        {R"({"industry":"hospitality"})", 26},
        {R"({"industry":"trades"})", 26},
        {R"({"industry":"professional_services"})", 20},
        {R"({"industry":"retail"})", 18},
        {R"({"industry":""})", 18},
        {R"({"industry":"Hospitality"})", 18},
    };
    for (const auto& c : cases) EXPECT_EQ(s.ok("get_compliance_categories", c.args).size(), c.count) << c.args;

    const json all = s.ok("get_compliance_categories");
    EXPECT_EQ(all.front()["id"], "cat_abn");
    EXPECT_EQ(all.front()["category"], "business");
    EXPECT_EQ(all.front()["subcategory"], "ABN Registration");
    EXPECT_EQ(all.front()["typical_validity_months"], nullptr);
    EXPECT_EQ(all.front()["is_custom"], false);
    EXPECT_EQ(all.back()["subcategory"], "Working With Children Check");
    EXPECT_EQ(all.back()["typical_validity_months"], 60);

    const std::string args =
        R"({"category":"staff","subcategory":"Barista Course","description":null,"typicalValidityMonths":-3})";
    // The raw line is kept because the comparison below covers field order and how nulls are
    // written, which parsing would hide. The generated id is read from the reply and put into the
    // expected text.
    const std::string custom = s.line("create_custom_compliance_category", args);
    const std::string id = json::parse(custom)["value"]["id"];
    // Doubled braces are how fmt writes a single one. The negative number of months comes back as
    // it was sent.
    EXPECT_EQ(custom, fmt::format(R"({{"ok":true,"value":{{"id":"{}","category":"staff","subcategory":"Barista Course",)"
                                  R"("industry":null,"description":null,"typical_validity_months":-3,)"
                                  R"("is_custom":true,"created_at":"2025-03-01T12:00:00+00:00"}}}})",
                                  id));
    // The same request is accepted a second time, so categories are not unique. Both have a null
    // industry and therefore count for retail, 18 + 2, as well as in the full list, 36 + 2.
    s.ok("create_custom_compliance_category", args);
    EXPECT_EQ(s.ok("get_compliance_categories", R"({"industry":"retail"})").size(), 20u);
    EXPECT_EQ(s.ok("get_compliance_categories").size(), 38u);
    // 3000000000 is above 2147483647, the largest value 32 signed bits can hold, so it is refused
    // while the arguments are read.
    EXPECT_EQ(s.error("create_custom_compliance_category",
                      R"({"category":"staff","subcategory":"x","typicalValidityMonths":3000000000})"),
              "invalid args `typicalValidityMonths` for command `create_custom_compliance_category`: "
              "invalid value: integer `3000000000`, expected i32");
}

TEST(ComplianceInvoke, CsvBytes) {
    dbtest::TempDir home;
    InvokeSession s(home.path(), kNoon);
    const std::string header =
        "Name,Category,Subcategory,Holder,Document Number,Issue Date,Expiry Date,Status,Issuing Authority,Notes\n";
    // Pins the literal above, so that an accidental edit there is caught before the export is
    // compared with it.
    ASSERT_EQ(header.size(), 103u);
    // Without documents the export is the header alone, and not an error. The column names are not
    // quoted, although all cells below them are.
    EXPECT_EQ(s.line("export_compliance_csv"), R"({"ok":true,"value":)" + json(header).dump() + "}");

    const std::string business = make_business(s);
    create(s, business, {{"name", "staff lower"}});
    create(s, business,
           {{"name", "Lease, \"Main St\""},
            {"category", "property"},
            {"holder_name", "O\"Brien"},
            {"notes", "line one\nline two"},
            {"issue_date", "2024-01-01"},
            {"expiry_date", "2025-03-02"},
            {"document_number", "L-1"},
            {"issuing_authority", "Council"},
            {"subcategory", "Lease Agreement"}});
    create(s, business, {{"name", "Staff Upper"}});
    create(s, business, {{"name", "ABN"}, {"category", "business"}});
    // Rows are sorted by category and then by name in byte order, which puts "Staff Upper" before
    // "staff lower" because capitals have smaller codes; they were created in another order. A
    // quote inside a cell is doubled, a line break stays inside the quotes, and a missing value is
    // written as an empty quoted cell.
    const std::string expected =
        header +
        "\"ABN\",\"business\",\"\",\"\",\"\",\"\",\"\",\"no_expiry\",\"\",\"\"\n"
        "\"Lease, \"\"Main St\"\"\",\"property\",\"Lease Agreement\",\"O\"\"Brien\",\"L-1\",\"2024-01-01\","
        "\"2025-03-02\",\"expiring_very_soon\",\"Council\",\"line one\nline two\"\n"
        "\"Staff Upper\",\"staff\",\"\",\"\",\"\",\"\",\"\",\"no_expiry\",\"\",\"\"\n"
        "\"staff lower\",\"staff\",\"\",\"\",\"\",\"\",\"\",\"no_expiry\",\"\",\"\"\n";
    EXPECT_EQ(s.ok("export_compliance_csv").get<std::string>(), expected);
}

// A cell that a spreadsheet would read as a formula is written after a single quote, so it opens
// as the text it is; the row keeps its ten quoted fields.
TEST(ComplianceInvoke, CsvCellsThatASpreadsheetWouldRunStayText) {
    dbtest::TempDir home;
    InvokeSession s(home.path(), kNoon);
    const std::string business = make_business(s);
    // The guard depends on the first character alone: `=`, `+`, `-`, `@`, tab and carriage return
    // get the single quote. A leading space or a later `=` does not, text that already starts with
    // a single quote gets no second one, and an empty cell stays empty. Doubling of quotes still
    // applies after the guard, as in the first row.
    const std::pair<const char*, const char*> cases[] = {
        // stored notes                      the notes cell as written
        {"=HYPERLINK(\"http://x.example\")", "\"'=HYPERLINK(\"\"http://x.example\"\")\""},
        {"+61 400 000 000", "\"'+61 400 000 000\""},
        {"-2+3", "\"'-2+3\""},
        {"@SUM(A1:A9)", "\"'@SUM(A1:A9)\""},
        {"\t=1+1", "\"'\t=1+1\""},
        {"\r=1+1", "\"'\r=1+1\""},
        {" =1+1", "\" =1+1\""},
        {"a=b", "\"a=b\""},
        {"'as typed", "\"'as typed\""},
        {"", "\"\""},
    };
    // The number is padded to two digits and makes each name unique, so a row can be looked up by
    // its full text.
    for (std::size_t i = 0; i < std::size(cases); ++i)
        create(s, business, {{"name", fmt::format("doc {:02}", i)}, {"notes", cases[i].first}});
    // Every column is guarded, the first one too.
    create(s, business,
           {{"name", "=cmd|' /C calc'!A0"}, {"category", "business"}, {"holder_name", "@me"},
            {"document_number", "-1"}, {"issuing_authority", "+x"}, {"subcategory", "=1"}});

    const std::string csv = s.ok("export_compliance_csv").get<std::string>();
    // The search text begins and ends with a line break, so the whole row has to match, not a part
    // of it. The two empty cells are the dates.
    EXPECT_NE(csv.find("\n\"'=cmd|' /C calc'!A0\",\"business\",\"'=1\",\"'@me\",\"'-1\",\"\",\"\",\"no_expiry\","
                       "\"'+x\",\"\"\n"),
              std::string::npos)
        << csv;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // The row is rebuilt in full, which shows that the guarded cell did not shift or split any
        // field.
        const std::string row = fmt::format("\"doc {:02}\",\"staff\",\"\",\"\",\"\",\"\",\"\",\"no_expiry\",\"\",{}\n", i,
                                            cases[i].second);
        EXPECT_NE(csv.find(row), std::string::npos) << cases[i].first << "\n" << csv;
    }
}

TEST(ComplianceInvoke, FileTypes) {
    dbtest::TempDir home;
    InvokeSession s(home.path(), kNoon);
    const std::string business = make_business(s);
    const fs::path folder = compliancetest::data_folder(home.path()) / "compliance_documents";

    // (The 10 MiB boundary is in compliance_files_test: the same dispatcher, without shipping
    // twenty megabytes of JSON through a pipe twice.)
    struct Case {
        json type;
        const char* error;  // nullptr: accepted
    };
    // Types are compared exactly: other capitals, an added parameter or the alias "image/jpg" are
    // refused. No type at all is accepted, but an empty one is not.
    const std::vector<Case> cases = {
        {"application/pdf", nullptr},
        {"image/jpeg", nullptr},
        {"image/png", nullptr},
        {"image/webp", nullptr},
        {"application/msword", nullptr},
        {"application/vnd.openxmlformats-officedocument.wordprocessingml.document", nullptr},
        {nullptr, nullptr},
        {"", "File type '' is not allowed. Allowed: PDF, JPG, PNG, WEBP, DOCX"},
        {"image/jpg", "File type 'image/jpg' is not allowed. Allowed: PDF, JPG, PNG, WEBP, DOCX"},
        {"IMAGE/PNG", "File type 'IMAGE/PNG' is not allowed. Allowed: PDF, JPG, PNG, WEBP, DOCX"},
        {"application/pdf; q=1", "File type 'application/pdf; q=1' is not allowed. Allowed: PDF, JPG, PNG, WEBP, DOCX"},
    };
    for (const auto& c : cases) {
        json fields = {{"name", "typed"}};
        if (!c.type.is_null()) fields["file_type"] = c.type;
        // Three bytes are sent because the type is checked just when there is a file.
        const json reply = create(s, business, fields, "[1,2,3]");
        if (c.error) {
            EXPECT_EQ(reply["error"], c.error) << c.type;
        } else {
            EXPECT_EQ(reply["value"]["file_type"], c.type) << c.type;
        }
    }
    // Without bytes the type is not looked at.
    const json plain = create(s, business, {{"file_type", "text/plain"}, {"file_name", "a.txt"}})["value"];
    EXPECT_EQ(plain["file_type"], "text/plain");
    EXPECT_EQ(plain["file_name"], "a.txt");
    // The given name and type are kept as plain information, while path and size stay null because
    // nothing was stored.
    EXPECT_EQ(plain["file_path"], nullptr);
    EXPECT_EQ(plain["file_size"], nullptr);

    // An empty array stores a real file of zero bytes. The name in the row stays null, and
    // "document" is used on disk alone.
    const json empty = create(s, business, json::object(), "[]")["value"];
    EXPECT_EQ(empty["file_size"], 0);
    EXPECT_EQ(empty["file_name"], nullptr);
    EXPECT_EQ(fs::path(empty["file_path"].get<std::string>()), folder / (empty["id"].get<std::string>() + "_document"));
    EXPECT_EQ(fs::file_size(empty["file_path"].get<std::string>()), 0u);

    const std::string id = empty["id"];
    const auto replace = [&](const std::string& type) {
        return s.call("replace_compliance_document_file",
                      json{{"id", id}, {"fileData", {1}}, {"fileName", "n.pdf"}, {"fileType", type}}.dump());
    };
    // Replacement refuses the same type in shorter words, without the list of allowed ones, so the
    // two messages cannot share one expected text.
    EXPECT_EQ(replace("application/zip")["error"], "File type 'application/zip' is not allowed");
    EXPECT_EQ(replace("")["error"], "File type '' is not allowed");
    // Replacement insists on `fileData`, while creation works without bytes. The type "x" is not
    // acceptable either, but the missing key is reported first.
    EXPECT_EQ(s.error("replace_compliance_document_file", json{{"id", id}, {"fileName", "n"}, {"fileType", "x"}}.dump()),
              "invalid args `fileData` for command `replace_compliance_document_file`: "
              "command replace_compliance_document_file missing required key fileData");
    // A byte ends at 255, so 256 is refused while the arguments are read and not cut down to 0.
    EXPECT_EQ(create(s, business, json::object(), "[256]")["error"],
              "invalid args `fileData` for command `create_compliance_document`: "
              "invalid value: integer `256`, expected u8");
    // The file still has zero bytes, so none of the refused replacements touched it.
    EXPECT_EQ(fs::file_size(empty["file_path"].get<std::string>()), 0u);
}

TEST(ComplianceInvoke, RefreshTransitionsAndScore) {
    dbtest::TempDir home;
    {
        InvokeSession s(home.path(), kNoon);
        // An empty register scores 100, so the share of good documents is not worked out by
        // dividing by zero. The raw line also shows that the score keeps its decimal place.
        EXPECT_EQ(s.line("get_compliance_dashboard_stats"),
                  R"({"ok":true,"value":{"total_documents":0,"expiring_soon":0,"expiring_very_soon":0,)"
                  R"("expired":0,"compliance_score":100.0}})");
        EXPECT_EQ(s.line("check_expiring_compliance_documents"), R"({"ok":true,"value":[]})");
        const std::string business = make_business(s);
        // One document for each of the eleven cases below; the number in the name is the index
        // into that table.
        for (int i = 0; i < 11; ++i) create(s, business, {{"name", "doc" + std::to_string(i)}});
    }
    // Stored status and expiry date per document, as the calendar may have left them.
    struct Case {
        json expiry;
        const char* before;
        const char* after;
    };
    // The refresh does not simply work out the status afresh. At 10 days (11 March) and at 60 days
    // (30 April) a stored "expired" stays, and so does "expiring_very_soon" at 60 days, whereas
    // "valid" moves to "expiring_soon" at 31 days. At 100 days (9 June) "expired" becomes "valid".
    // Without a date the status is left alone.
    const std::vector<Case> cases = {
        {nullptr, "expired", "expired"},
        {"2025-02-28", "valid", "expired"},
        {"2025-03-11", "expired", "expired"},
        {"2025-03-01", "expiring_soon", "expiring_very_soon"},
        {"2025-03-31", "valid", "expiring_very_soon"},
        {"2025-04-30", "expiring_very_soon", "expiring_very_soon"},
        {"2025-04-30", "expired", "expired"},
        {"2025-04-01", "valid", "expiring_soon"},
        {"2025-06-09", "expired", "valid"},
        {"2025-06-09", "valid", "valid"},
        {"2025-05-30", "expiring_soon", "expiring_soon"},
    };
    {
        auto conn = dbtest::open_raw(compliancetest::data_folder(home.path()) / "vantrel.db");
        for (std::size_t i = 0; i < cases.size(); ++i) {
            // Dates and statuses are written directly, because the commands would derive the
            // status from the date. "before" marks the rows, so that any touched by the refresh
            // can be told apart. An empty optional stores NULL.
            auto r = conn.execute("UPDATE compliance_documents SET expiry_date = ?1, status = ?2, "
                                  "updated_at = 'before' WHERE name = ?3",
                                  cases[i].expiry.is_null() ? std::optional<std::string>()
                                                            : std::optional<std::string>(cases[i].expiry),
                                  cases[i].before, "doc" + std::to_string(i));
            ASSERT_TRUE(r);
        }
    }
    InvokeSession s(home.path(), kNoon);
    // Figures count what is stored, before any refresh.
    EXPECT_EQ(s.ok("get_compliance_dashboard_stats")["expired"], 4);
    const json listed = s.ok("check_expiring_compliance_documents");
    std::vector<std::string> expiries;
    for (const auto& d : listed) expiries.push_back(d["expiry_date"].is_null() ? "null" : d["expiry_date"]);
    // SQLite puts a missing date first in ascending order.
    ASSERT_FALSE(expiries.empty());
    EXPECT_EQ(expiries.front(), "null");
    // Dates in year-month-day form with leading zeros sort as text in calendar order, so comparing
    // strings is enough. The null in front is left out.
    EXPECT_TRUE(std::is_sorted(expiries.begin() + 1, expiries.end()));
    // Eleven documents less the two that end up "valid". The one without a date is listed because
    // its stored status is "expired".
    EXPECT_EQ(listed.size(), 9u);
    for (const auto& d : s.ok("get_all_compliance_documents")) {
        // Takes the index back out of the name: "doc10" without its first three characters is 10.
        const auto i = std::stoul(d["name"].get<std::string>().substr(3));
        EXPECT_EQ(d["status"], cases[i].after) << "doc" << i;
        const bool changed = std::string(cases[i].before) != cases[i].after;
        if (changed) {
            // The refresh writes its time as "2025-03-01 12:00:00", with a space and no offset,
            // whereas creation writes "2025-03-01T12:00:00+00:00". Code that reads the column has
            // to expect both forms.
            EXPECT_TRUE(std::regex_match(d["updated_at"].get<std::string>(),
                                         std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)")))
                << d["updated_at"];
        } else {
            EXPECT_EQ(d["updated_at"], "before") << "doc" << i;
        }
    }
    // A second refresh the same day changes nothing.
    EXPECT_EQ(s.ok("check_expiring_compliance_documents").size(), 9u);

    // Scores over stored statuses: good standing is "valid" or "no_expiry"; anything else lowers it.
    struct Score {
        std::vector<const char*> statuses;
        std::string score;
    };
    // The score is the share in good standing as a percentage with one decimal: 2 of 3 is 66.7 and
    // 1 of 8 is 12.5. One of 16 is exactly 6.25 and has to become 6.3, so a tie rounds up and not
    // to the even digit. "Expired" with a capital counts towards the total but not as good
    // standing, and documents about to expire lower the score as well.
    const std::vector<Score> scores = {
        {{"valid", "no_expiry", "expired"}, "66.7"},
        {{"valid", "expired", "Expired"}, "33.3"},
        {{"valid", "expired", "expired", "expired", "expired", "expired", "expired", "expired"}, "12.5"},
        {{"no_expiry", "expired", "expired", "expired", "expired", "expired", "expired", "expired", "expired",
          "expired", "expired", "expired", "expired", "expired", "expired", "expired"},
         "6.3"},
        {{"expired", "expiring_soon", "expiring_very_soon", "expiring_soon", "Expired"}, "0.0"},
        {{"valid", "valid", "no_expiry", "valid", "valid"}, "100.0"},
    };
    // This session would otherwise last until the end of the test, while the database is edited
    // directly and other sessions are started on the same folder.
    s.finish();
    for (const auto& sc : scores) {
        {
            auto conn = dbtest::open_raw(compliancetest::data_folder(home.path()) / "vantrel.db");
            ASSERT_TRUE(conn.execute_batch("DELETE FROM compliance_documents"));
            // The owner's id is taken from the business table by the SELECT, so one row is added
            // for each business; this relies on the single one made at the start.
            for (std::size_t i = 0; i < sc.statuses.size(); ++i)
                ASSERT_TRUE(conn.execute("INSERT INTO compliance_documents (id, user_id, name, category, status) "
                                         "SELECT ?1, id, 'n', 'c', ?2 FROM business",
                                         "id" + std::to_string(i), sc.statuses[i]));
        }
        InvokeSession t(home.path(), kNoon);
        const std::string line = t.line("get_compliance_dashboard_stats");
        // The closing brace ties the match to the end of the number, so "6.3" would not be
        // satisfied by a longer figure such as 6.34.
        EXPECT_NE(line.find("\"compliance_score\":" + sc.score + "}"), std::string::npos) << line;
        EXPECT_NE(line.find(fmt::format("\"total_documents\":{},", sc.statuses.size())), std::string::npos) << line;
    }
}

}  // namespace
}  // namespace vantrel
