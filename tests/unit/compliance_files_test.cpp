// Stored compliance files through the real command table: where files land (and never outside
// their folder), what a failed step leaves behind, replacement, opening, deletion and sign-out.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "command_table.hpp"
#include "compliance/file_store.hpp"
#include "credential_test_support.hpp"
#include "database/open.hpp"
#include "database_test_support.hpp"
#include "ipc/router.hpp"
#include "ipc/state.hpp"
#include "services/clock.hpp"
#include "services/opener.hpp"

namespace vantrel {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// Stands in for the system opener. Addresses and paths end up in the one list `opened`, because
// open_url hands over to open_path, and a missing path gives an error whose text the commands pass
// on.
class RecordingOpener final : public Opener {
public:
    std::expected<void, std::string> open_url(std::string_view url) override { return open_path(url); }
    std::expected<void, std::string> open_path(std::string_view path) override {
        // Recorded before the existence check, so an attempt on a missing file is in the list too.
        // A test that compares the whole list has to do so before such an attempt.
        opened.emplace_back(path);
        if (!fs::exists(path)) return std::unexpected("No such file: " + std::string(path));
        return {};
    }
    std::vector<std::string> opened;
};

// Runs commands through the real router, inside the test process, with doubles for the clock, the
// opener and the credentials. The constructor's order matters: the data folder exists before the
// database is opened in it, the states are registered before the router takes them over, and the
// business comes last because ok() needs the router.
struct Harness {
    Harness() {
        // SQLite creates a missing database file but not the folder it belongs in. `folder`, where
        // the documents go, is not made here.
        fs::create_directories(data);
        auto opened = open_database_connection(data / "vantrel.db");
        if (!opened) throw std::runtime_error(opened.error().chain());
        db = std::make_shared<DatabaseConnection>(std::move(*opened));
        auto states = std::make_shared<ipc::StateRegistry>();
        states->manage(db);
        // Naming the interface as template argument registers the double as Clock, not under its
        // own type FixedClock. The opener and the credential store are registered the same way.
        states->manage<Clock>(std::make_shared<FixedClock>(std::chrono::sys_days{std::chrono::year{2025} / 3 / 1}));
        states->manage<Opener>(opener);
        states->manage<CredentialStore>(std::make_shared<credtest::MemoryCredentialStore>());
        router = std::make_unique<ipc::Router>(command_table(), std::move(states),
                                               std::make_shared<ipc::NullEventSink>(), data);
        // A document's `user_id` is a foreign key to a business, so without this row each create()
        // would be refused.
        business = ok("create_business", R"({"name":"Harbour Cafe"})")["id"];
    }

    // Gives back the reply as JSON text or the error text, unparsed; that is why tests compare a
    // command without a result to the string "null".
    std::expected<std::string, std::string> call(std::string_view name, const json& args) {
        return router->call(name, args.dump());
    }
    // For steps that have to succeed: an error is thrown with the command's name in front, which
    // ends the test there. Unlike call(), it takes the arguments as JSON text.
    json ok(std::string_view name, const std::string& args = "{}") {
        auto r = router->call(name, args);
        if (!r) throw std::runtime_error(std::string(name) + ": " + r.error());
        return json::parse(*r);
    }
    // `bytes` is sent as it is: an array is the file's content, an empty array is a file of zero
    // bytes, and null means a document without a file.
    std::expected<json, std::string> create(const json& fields, const json& bytes) {
        json input = fields;
        // Overwrites any `user_id` in `fields`; a test that needs another owner has to use call()
        // directly.
        input["user_id"] = business;
        if (!input.contains("name")) input["name"] = "Doc";
        if (!input.contains("category")) input["category"] = "staff";
        auto r = call("create_compliance_document", {{"input", input}, {"fileData", bytes}});
        if (!r) return std::unexpected(r.error());
        return json::parse(*r);
    }
    std::expected<json, std::string> replace(const std::string& id, const json& bytes, const std::string& name,
                                             const std::string& type = "application/pdf") {
        auto r = call("replace_compliance_document_file",
                      {{"id", id}, {"fileData", bytes}, {"fileName", name}, {"fileType", type}});
        if (!r) return std::unexpected(r.error());
        return json::parse(*r);
    }
    // Changes the database behind the commands' back, on the connection they share. The lock is
    // held until return, so no command may be called while it is held.
    void exec(const std::string& sql) {
        auto guard = db->lock();
        if (auto r = (*guard)->execute_batch(sql); !r) throw std::runtime_error(r.error().text());
    }
    // Names of the entries of the documents folder.
    std::set<std::string> stored() const {
        std::set<std::string> out;
        std::error_code ec;
        // The error_code forms are used so that a folder that does not exist reads as an empty set
        // instead of throwing. Tests in which no file was ever stored depend on this.
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
            out.insert(it->path().filename().string());
        return out;
    }

    // Members are initialised in this order, so `home` has to stand before `data`, and `data`
    // before `folder`. Destruction runs backwards: the router and the database handle go before
    // the directory they work in.
    dbtest::TempDir home;
    fs::path data = home.path() / "data";
    fs::path folder = data / "compliance_documents";
    std::shared_ptr<DatabaseConnection> db;
    std::shared_ptr<RecordingOpener> opener = std::make_shared<RecordingOpener>();
    std::unique_ptr<ipc::Router> router;
    std::string business;
};

// Reads through the path the command reported, so it also proves that the path leads to the file.
// A null `file_path` makes get() throw.
std::string content(const json& doc) { return dbtest::read_file(doc["file_path"].get<std::string>()); }

// The name on disk is "{id}_" plus whatever follows the last slash or backslash:
// "sub/dir\scan.pdf" gives "{id}_scan.pdf". A missing name becomes "document", while an empty one
// stays empty. ".." needs no special case, since "{id}_.." is an ordinary name.
TEST(ComplianceFiles, CreationStoresTheFileUnderIdAndLastNameComponent) {
    Harness h;
    struct Case {
        json file_name;
        const char* on_disk;  // after "{id}_"
    };
    const std::vector<Case> cases = {
        {"report.pdf", "report.pdf"},
        {"sub/dir\\scan.pdf", "scan.pdf"},
        {nullptr, "document"},
        {"", ""},
        {"../../../evil.pdf", "evil.pdf"},
        {"/etc/passwd", "passwd"},
        {"C:\\Users\\me\\..\\x.png", "x.png"},
        {"..", ".."},
    };
    for (const auto& c : cases) {
        json fields = json::object();
        // Null stands for leaving the key out altogether, which differs from sending "".
        if (!c.file_name.is_null()) fields["file_name"] = c.file_name;
        // The zero in the middle shows that content is handled by length and not cut at the first
        // NUL; the expected string below needs its explicit length 3 for the same reason.
        auto doc = h.create(fields, {65, 0, 66});
        ASSERT_TRUE(doc) << doc.error();
        const std::string id = (*doc)["id"];
        EXPECT_EQ(fs::path((*doc)["file_path"].get<std::string>()), h.folder / (id + "_" + c.on_disk)) << c.file_name;
        // The row keeps the name exactly as given, directories included; just the name on disk is
        // shortened.
        EXPECT_EQ((*doc)["file_name"], c.file_name);
        EXPECT_EQ(content(*doc), std::string("A\0B", 3));
        EXPECT_EQ((*doc)["file_size"], 3);
    }
    EXPECT_EQ(h.stored().size(), cases.size());  // no temporary file is left behind
}

// Writes the array as text, so no JSON value is built for each of ten million elements. Three
// zeros give "[0,0,0]", seven characters: n digits, n - 1 commas and two brackets, which the
// reserved 2n + 2 covers. Zero gives "[]".
std::string zeros(std::size_t n) {
    std::string out = "[";
    out.reserve(2 * n + 2);
    for (std::size_t i = 0; i < n; ++i) out += i ? ",0" : "0";
    return out + "]";
}

// Exactly 10 MiB is stored; one byte more is refused before anything is written, and the size
// is looked at before the type.
TEST(ComplianceFiles, TenMebibytesIsTheLimit) {
    Harness h;
    auto input = [&](const char* type) {
        return json{{"user_id", h.business}, {"name", "n"}, {"category", "c"}, {"file_type", type}}.dump();
    };
    // 10485760 is 10 * 1024 * 1024. The arguments are joined as text and go straight to the
    // router, because create() would need the bytes as a JSON value.
    auto largest = h.router->call("create_compliance_document",
                                  R"({"input":)" + input("application/pdf") + R"(,"fileData":)" + zeros(10485760) + "}");
    ASSERT_TRUE(largest) << largest.error();
    const json doc = json::parse(*largest);
    EXPECT_EQ(doc["file_size"], 10485760);
    EXPECT_EQ(fs::file_size(doc["file_path"].get<std::string>()), 10485760u);

    const std::string over = zeros(10485761);
    // This request breaks two rules, size and type. Getting the size message is what proves the
    // order of the checks.
    EXPECT_EQ(h.router->call("create_compliance_document",
                             R"({"input":)" + input("application/zip") + R"(,"fileData":)" + over + "}")
                  .error(),
              "File size exceeds 10MB limit");
    // The refused request added neither a file nor a row, and the first file kept its length.
    EXPECT_EQ(h.stored().size(), 1u);
    EXPECT_EQ(h.ok("get_all_compliance_documents").size(), 1u);
    EXPECT_EQ(fs::file_size(doc["file_path"].get<std::string>()), 10485760u);
}

TEST(ComplianceFiles, AFailedInsertLeavesNoFile) {
    Harness h;
    // Everything but the owner is acceptable, so the insert is the step that fails.
    json input = {{"user_id", "no-such-business"}, {"name", "n"}, {"category", "c"}, {"file_name", "a.pdf"}};
    EXPECT_EQ(h.call("create_compliance_document", {{"input", input}, {"fileData", {1, 2}}}).error(),
              "FOREIGN KEY constraint failed");
    EXPECT_EQ(h.stored(), std::set<std::string>{});
    EXPECT_EQ(h.ok("get_all_compliance_documents"), json::array());
}

TEST(ComplianceFiles, ReplacementKeepsOneFilePerDocument) {
    Harness h;
    // In a braced JSON list {1} becomes the array [1], a file of one byte, while a list of pairs
    // that start with a string becomes an object.
    const json doc = *h.create({{"file_name", "old.pdf"}}, {1});
    const std::string id = doc["id"];

    // Same name: written over in place, nothing removed.
    auto same = h.replace(id, {2, 2}, "old.pdf");
    ASSERT_TRUE(same) << same.error();
    // Id and last name component are unchanged, so the path is too.
    EXPECT_EQ((*same)["file_path"], doc["file_path"]);
    EXPECT_EQ(content(*same), "\x02\x02");
    EXPECT_EQ(h.stored(), std::set<std::string>{id + "_old.pdf"});

    // Another name: the old file goes once the new one is recorded.
    auto other = h.replace(id, {3}, "dir/new.png", "image/png");
    ASSERT_TRUE(other) << other.error();
    EXPECT_EQ((*other)["file_name"], "dir/new.png");
    EXPECT_EQ((*other)["file_type"], "image/png");
    EXPECT_EQ((*other)["file_size"], 1);
    EXPECT_EQ(h.stored(), std::set<std::string>{id + "_new.png"});

    // An empty name gives "{id}_".
    auto empty = h.replace(id, json::array(), "");
    // An empty array still counts as a file, so the previous one is replaced by one of zero bytes.
    ASSERT_TRUE(empty) << empty.error();
    EXPECT_EQ(h.stored(), std::set<std::string>{id + "_"});

    // A name too long for the file system, though within the limit in characters (three bytes
    // each): the system's text; past the limit, the limit's. The old file and the row stay.
    const json before = h.ok("get_compliance_document", json{{"id", id}}.dump());
    std::string wide;
    // 190 signs and ".pdf" are 194 characters, under the limit of 200, but 574 bytes, while common
    // Linux file systems stop at 255 bytes a name. The 304 characters tried next are refused while
    // the arguments are read.
    for (int i = 0; i < 190; ++i) wide += "\u20ac";
    EXPECT_EQ(h.replace(id, {9}, wide + ".pdf").error(), "File name too long");
    EXPECT_EQ(h.replace(id, {9}, std::string(300, 'n') + ".pdf").error(),
              "invalid args `fileName` for command `replace_compliance_document_file`: Invalid fileName: must be at "
              "most 200 characters");
    EXPECT_EQ(h.ok("get_compliance_document", json{{"id", id}}.dump()), before);
    EXPECT_EQ(h.stored(), std::set<std::string>{id + "_"});

    // A document created without a file gets its first one.
    const json bare = *h.create(json::object(), nullptr);
    auto first = h.replace(bare["id"], {7}, "first.pdf");
    ASSERT_TRUE(first) << first.error();
    EXPECT_EQ(content(*first), "\x07");
}

TEST(ComplianceFiles, ReplacingAnUnknownDocumentWritesNothing) {
    Harness h;
    // The id is well formed, so it passes the id check and fails at the row lookup; a malformed
    // one is answered with "Invalid document id".
    EXPECT_EQ(h.replace("0b9c2d8e-0000-4000-8000-000000000000", {1}, "a.pdf").error(), "Query returned no rows");
    EXPECT_EQ(h.stored(), std::set<std::string>{});
}

// The database step after the write fails (a trigger stands in for a full disk): the new file goes,
// the old one stays as it was.
TEST(ComplianceFiles, AFailedRecordingRemovesTheNewFile) {
    Harness h;
    const json doc = *h.create({{"file_name", "old.pdf"}}, {1});
    const std::string id = doc["id"];
    // The trigger fires on updates and not on inserts; RAISE(ABORT) undoes the statement, and its
    // message comes back as the command's error.
    h.exec("CREATE TRIGGER refuse BEFORE UPDATE ON compliance_documents BEGIN SELECT RAISE(ABORT, 'disk is full'); END");
    EXPECT_EQ(h.replace(id, {2}, "new.pdf").error(), "disk is full");
    EXPECT_EQ(h.stored(), std::set<std::string>{id + "_old.pdf"});
    // The harder case: new and old file share one path, so simply removing the new file would lose
    // the document's only copy. The content check below expects the first byte back.
    EXPECT_EQ(h.replace(id, {2}, "old.pdf").error(), "disk is full");
    EXPECT_EQ(h.stored(), std::set<std::string>{id + "_old.pdf"});
    EXPECT_EQ(content(doc), "\x01");
}

// Every file command, given ids and names that try to leave the folder: nothing is written outside.
TEST(ComplianceFiles, NothingIsWrittenOutsideTheFolder) {
    Harness h;
    const json doc = *h.create({{"file_name", "a.pdf"}}, {1});
    const std::string id = doc["id"];
    // The last id carries a NUL and needs its explicit length, or the string would end after "x".
    const std::vector<std::string> bad_ids = {
        "../" + id, "../../escape", "..", ".", "/tmp/abs", "a/b", "a\\b", "..\\..\\x", id + "/..", std::string("x\0y", 3),
    };
    const std::vector<std::string> names = {"../../out.pdf", "/tmp/abs.pdf", "..\\..\\win.pdf", "a/../../b.pdf"};
    for (const auto& bad : bad_ids) {
        auto replaced = h.replace(bad, {6, 6, 6}, "x.pdf");
        ASSERT_FALSE(replaced) << bad;
        // Only replacement names the bad id as the reason. Opening and deleting answer as they do
        // for an id that has no row.
        EXPECT_EQ(replaced.error(), "Invalid document id") << bad;
        EXPECT_EQ(h.call("open_compliance_document_file", {{"id", bad}}).error(), "No file attached to this document");
        EXPECT_EQ(h.call("delete_compliance_document", {{"id", bad}}).value(), "null");
    }
    for (const auto& name : names) {
        // With a valid id these names are accepted, because just the last component is used:
        // "a/../../b.pdf" is stored as "{id}_b.pdf".
        ASSERT_TRUE(h.replace(id, {6}, name)) << name;
        ASSERT_TRUE(h.create({{"file_name", name}}, {6})) << name;
    }
    // Every file under the test's home is the database or lies directly in the folder.
    for (const auto& entry : fs::recursive_directory_iterator(h.home.path())) {
        if (!entry.is_regular_file()) continue;
        const auto parent = entry.path().parent_path();
        // The prefix also covers the side files SQLite may keep next to a database, such as
        // "vantrel.db-wal".
        if (parent == h.data && entry.path().filename().string().starts_with("vantrel.db")) continue;
        EXPECT_EQ(parent, h.folder) << entry.path();
    }
}

TEST(ComplianceFiles, OpeningAndDeleting) {
    Harness h;
    const json with_file = *h.create({{"file_name", "a.pdf"}}, {1});
    const json without = *h.create(json::object(), nullptr);

    EXPECT_EQ(h.call("open_compliance_document_file", {{"id", with_file["id"]}}).value(), "null");
    // Compared before the file is removed below, since the later attempt is recorded as well.
    EXPECT_EQ(h.opener->opened, std::vector<std::string>{with_file["file_path"].get<std::string>()});
    EXPECT_EQ(h.call("open_compliance_document_file", {{"id", without["id"]}}).error(),
              "No file attached to this document");
    EXPECT_EQ(h.call("open_compliance_document_file", {{"id", "nope"}}).error(), "No file attached to this document");

    // The row still holds the path, so the command gets as far as the opener, whose message is
    // passed on behind a prefix.
    fs::remove(with_file["file_path"].get<std::string>());
    EXPECT_EQ(h.call("open_compliance_document_file", {{"id", with_file["id"]}}).error(),
              "Failed to open file: No such file: " + with_file["file_path"].get<std::string>());

    // A missing file does not stop the deletion; an unknown id is no failure.
    EXPECT_EQ(h.call("delete_compliance_document", {{"id", with_file["id"]}}).value(), "null");
    EXPECT_EQ(h.call("delete_compliance_document", {{"id", "nope"}}).value(), "null");
    const json kept = *h.create({{"file_name", "b.pdf"}}, {2});
    EXPECT_EQ(h.call("delete_compliance_document", {{"id", kept["id"]}}).value(), "null");
    EXPECT_EQ(h.stored(), std::set<std::string>{});
    // Three documents were created and two deleted; the one without a file remains.
    EXPECT_EQ(h.ok("get_all_compliance_documents").size(), 1u);
}

TEST(ComplianceFiles, SignOutRemovesTheStoredFiles) {
    Harness h;
    ASSERT_TRUE(h.create({{"file_name", "licence.jpg"}}, {1}));
    ASSERT_TRUE(h.create({{"file_name", "police-check.pdf"}}, {2}));
    EXPECT_EQ(h.call("sign_out_clear_all_data", json::object()).value(), "null");
    // Checked separately because stored() gives an empty set for a missing folder too: sign-out
    // empties the folder but keeps it.
    EXPECT_TRUE(fs::is_directory(h.folder));
    EXPECT_EQ(h.stored(), std::set<std::string>{});
    EXPECT_EQ(h.ok("get_all_compliance_documents"), json::array());
}

TEST(ComplianceFileStore, AtomicWriteReplacesWholeOrNotAtAll) {
    dbtest::TempDir dir;
    const fs::path target = dir / "doc.pdf";
    const std::vector<std::uint8_t> first = {1, 2, 3}, second = {4};
    ASSERT_TRUE(write_file_atomically(target, first));
    ASSERT_TRUE(write_file_atomically(target, second));
    // The second content is shorter on purpose: writing over the old bytes without truncating
    // would leave 04 02 03.
    EXPECT_EQ(dbtest::read_file(target), "\x04");
    struct stat st{};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    // The mask drops the file type bits; what is left must be read and write for the owner and
    // nothing for others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // The rename cannot happen (a folder holds the name): an error, the folder untouched, no leftovers.
    fs::create_directories(dir / "busy" / "inside");
    auto refused = write_file_atomically(dir / "busy", first);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "Is a directory");
    std::set<std::string> left;
    for (const auto& e : fs::directory_iterator(dir.path())) left.insert(e.path().filename().string());
    EXPECT_EQ(left, (std::set<std::string>{"busy", "doc.pdf"}));
    // Missing parent folders are not created; the caller has to provide them.
    EXPECT_EQ(write_file_atomically(dir / "missing" / "x", first).error(), "No such file or directory");
}

TEST(ComplianceFileStore, DocumentIdsThatStayInTheFolder) {
    struct Case {
        std::string id;
        bool safe;
    };
    // ".." is refused anywhere in an id, even in "x..y" where it is no path component. The empty
    // id passes, so this check does not tell whether an id was given.
    const std::vector<Case> cases = {
        {"0b9c2d8e-1f2a-4b3c-8d4e-5f6a7b8c9d0e", true}, {"plain", true}, {"", true},
        {"..", false}, {".", false}, {"a/b", false}, {"a\\b", false}, {"x..y", false},
        {std::string("a\0b", 3), false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_safe_document_id(c.id), c.safe) << c.id;
}

}  // namespace
}  // namespace vantrel
