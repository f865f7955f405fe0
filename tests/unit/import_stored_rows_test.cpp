// The cursor that reads a stored import's rows back from its JSON text: it must read exactly what
// the JSON reader reads (every form of the text earlier versions stored, byte for byte), in any
// block size, and a step that needs a few rows must read no further than those.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "command_test_support.hpp"
#include "commands/imports.hpp"
#include "credential_test_support.hpp"
#include "import/stored_rows.hpp"

namespace vantrel::import {
namespace {

using json = nlohmann::json;
using Rows = std::vector<std::vector<std::string>>;

// What the JSON reader makes of the text: the rows, or nothing when it is not of the stored shape.
std::optional<Rows> by_json_reader(const std::string& text) {
    const json parsed = json::parse(text, nullptr, false);
    if (!parsed.is_array()) return std::nullopt;
    Rows rows;
    for (const auto& row : parsed) {
        if (!row.is_array()) return std::nullopt;
        std::vector<std::string> cells;
        for (const auto& cell : row) {
            if (!cell.is_string()) return std::nullopt;
            cells.push_back(cell.get<std::string>());
        }
        rows.push_back(std::move(cells));
    }
    return rows;
}

std::optional<Rows> by_cursor(const std::string& text, std::size_t block) {
    TextInMemory source(text);
    StoredRowCursor cursor(source, block);
    Rows rows;
    std::vector<std::string> row;
    StoredRowCursor::Next next;
    while ((next = cursor.next(row)) == StoredRowCursor::Next::row) rows.push_back(row);
    if (next == StoredRowCursor::Next::fault || !cursor.finish()) return std::nullopt;
    return rows;
}

void expect_same_as_json_reader(const std::string& text) {
    const auto expected = by_json_reader(text);
    for (std::size_t block : {16, 17, 64, 65536}) {
        EXPECT_EQ(by_cursor(text, block), expected) << "block " << block << ": " << json(text).dump();
    }
}

TEST(StoredRowCursor, ReadsEveryFormTheJsonReaderReads) {
    const std::vector<std::string> texts = {
        // What the import writes, and what else a stored text may look like.
        R"([["a","b"],["",""]])",
        R"([])",
        R"([[]])",
        "[[],[\"x\"],[]]",
        " \t\r\n[ [ \"a\" , \"b\" ] ,\n\t[\"c\",\"d\"] ] \n",
        "\xEF\xBB\xBF[[\"bom\"]]",
        R"([["\"\\\/\b\f\n\r\t"]])",
        R"([["\u00e9\u00E9 \u0000 \u20ac \ud83d\ude00"]])",
        "[[\"Zo\xC3\xAB \xE2\x98\x95 \xF0\x9F\x98\x80\"]]",
        // Not of the stored shape, or not JSON at all: no rows.
        "",
        "   ",
        "not json",
        R"({"a":1})",
        R"([1])",
        R"([[1]])",
        R"([["a",null]])",
        R"([["a"],"b"])",
        R"([[["a"]]])",
        R"([["a"]] x)",
        R"([["a"]],)",
        R"([["a"],])",
        R"([["a",]])",
        R"([["a"] ["b"]])",
        R"([["a""b"]])",
        R"([["a)",
        R"([["a"])",
        R"([["a"],)",
        R"([["\x"]])",
        R"([["\u12"]])",
        R"([["\ud83d"]])",
        R"([["\ude00"]])",
        R"([["\ud83d\u0041"]])",
        "[[\"tab\tinside\"]]",
        "[[\"\xE9\"]]",
        "[[\"\xC0\xAF\"]]",
        "[[\"\xED\xA0\x80\"]]",
        "\xEF\xBB[[\"a\"]]",
        std::string("[[\"a\"]]\0", 8),
    };
    for (const auto& text : texts) expect_same_as_json_reader(text);
}

// Rows written in many ways (escaped or not, spaced or not) and then damaged at random places:
// the cursor and the JSON reader agree on every one.
TEST(StoredRowCursor, AgreesWithTheJsonReaderOnRandomTexts) {
    std::mt19937 random(39);
    const std::vector<std::string> pieces = {"a", "Zoë", "\"", "\\", "/", "\n", "\t", "\x01", "☕", "😀", ",", "]", "[", " "};
    for (int round = 0; round < 2000; ++round) {
        json rows = json::array();
        const int n = static_cast<int>(random() % 6);
        for (int r = 0; r < n; ++r) {
            json row = json::array();
            const int width = static_cast<int>(random() % 4);
            for (int c = 0; c < width; ++c) {
                std::string cell;
                const int parts = static_cast<int>(random() % 5);
                for (int p = 0; p < parts; ++p) cell += pieces[random() % pieces.size()];
                row.push_back(cell);
            }
            rows.push_back(row);
        }
        std::string text = random() % 2 ? rows.dump() : rows.dump(static_cast<int>(random() % 3), ' ', true);
        if (round % 2 && !text.empty()) {
            // One byte changed, removed or doubled.
            const std::size_t at = random() % text.size();
            switch (random() % 3) {
            case 0: text[at] = "[]\",\\ u0x\xC3"[random() % 10]; break;
            case 1: text.erase(at, 1); break;
            default: text.insert(at, 1, text[at]);
            }
        }
        expect_same_as_json_reader(text);
    }
}

// The fuzzing corpus (fuzz/corpus/stored_rows), replayed.
TEST(StoredRowCursor, FuzzCorpusReadsAsTheJsonReaderReads) {
    const auto corpus = std::filesystem::path(VANTREL_TEST_FIXTURES) / ".." / ".." / "fuzz" / "corpus" / "stored_rows";
    std::size_t inputs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        std::ifstream f(entry.path(), std::ios::binary);
        expect_same_as_json_reader(std::string(std::istreambuf_iterator<char>(f), {}));
        ++inputs;
    }
    EXPECT_GT(inputs, 0u);
}

// A source that says how far it was read.
class CountingText final : public TextSource {
public:
    explicit CountingText(std::string text) : text_(std::move(text)) {}
    bool read(char* out, std::size_t size, std::size_t& got) override {
        got = std::min(size, text_.size() - served);
        std::copy_n(text_.data() + served, got, out);
        served += got;
        return true;
    }
    std::size_t served = 0;

private:
    std::string text_;
};

TEST(StoredRowCursor, AStepReadsOnlyTheRowsItNeeds) {
    // Ten rows, then a megabyte of damage: the first rows still read, and the damage is never
    // fetched from the source.
    std::string text = "[";
    for (int i = 0; i < 10; ++i) text += (i ? "," : "") + json::array({std::to_string(i), "x"}).dump();
    const std::size_t good = text.size();
    text += ",[1,2,3]" + std::string(1 << 20, '?');
    CountingText source(text);
    const Rows rows = read_stored_rows(source, 5);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[4], (std::vector<std::string>{"4", "x"}));
    EXPECT_LE(source.served, std::size_t{1} << 16);
    EXPECT_LT(good, std::size_t{1} << 16);

    CountingText ten(text);
    EXPECT_EQ(read_stored_rows(ten, 10).size(), 10u);
    // Asking for more rows than are readable gives none, as a damaged text always has.
    CountingText eleven(text);
    EXPECT_TRUE(read_stored_rows(eleven, 11).empty());
    // Fewer rows than asked for, in a text that ends properly, are all there is.
    CountingText three(R"([["a"],["b"],["c"]])");
    EXPECT_EQ(read_stored_rows(three, 5).size(), 3u);
}

TEST(StoredRowCursor, ASourceThatFailsEndsTheRowsWithItsText) {
    class Failing final : public TextSource {
    public:
        bool read(char* out, std::size_t size, std::size_t& got) override {
            if (calls++ > 0) return false;
            const std::string_view start = R"([["a"],["b)";
            got = std::min(size, start.size());
            std::copy_n(start.data(), got, out);
            return true;
        }
        std::string error() const override { return "disk gone"; }
        int calls = 0;
    } source;
    StoredRowCursor cursor(source, 16);
    std::vector<std::string> row;
    EXPECT_EQ(cursor.next(row), StoredRowCursor::Next::row);
    EXPECT_EQ(cursor.next(row), StoredRowCursor::Next::fault);
    EXPECT_TRUE(cursor.source_failed());
    EXPECT_EQ(cursor.error(), "disk gone");
}

// ---------------------------------------------------------------------------------------------
// The preview and column detection over stored imports
// ---------------------------------------------------------------------------------------------

struct StoredImports : ::testing::Test {
    cmdtest::Harness h{std::make_shared<credtest::MemoryCredentialStore>()};

    void store(const std::string& id, const std::string& columns, const std::string& rows) {
        ASSERT_TRUE(insert_import(*h.db, id, id + ".csv", "2024-01-01T00:00:00+00:00", 12, columns, rows));
    }
    json call(std::string_view name, const std::string& id) {
        auto reply = h.call(name, json{{"importId", id}}.dump());
        if (!reply) throw std::runtime_error(std::string(name) + ": " + reply.error());
        return json::parse(*reply);
    }
    std::vector<json> samples(const std::string& id) {
        std::vector<json> out;
        for (const auto& d : call("detect_columns", id)) out.push_back(d["sample_values"]);
        return out;
    }
};

TEST_F(StoredImports, PreviewAndDetectionReadOnlyTheRowsTheyShow) {
    // Twelve good rows, then text that is no stored row: the preview's five rows and detection's
    // ten come before it, so neither reaches it.
    std::string rows = "[";
    for (int i = 0; i < 12; ++i) rows += fmt::format(R"({}["2024-01-{:02}","{}"])", i ? "," : "", i + 1, i * 10);
    store("later_damage", R"(["Date","Amount"])", rows + R"(,[1,2],{"not":"a row"})");
    const json preview = call("get_import_preview", "later_damage");
    ASSERT_EQ(preview["sample_rows"].size(), 5u);
    EXPECT_EQ(preview["sample_rows"][4], json::parse(R"(["2024-01-05","40"])"));
    EXPECT_EQ(preview["row_count"], 12);
    const auto later = samples("later_damage");
    ASSERT_EQ(later.size(), 2u);
    EXPECT_EQ(later[1].size(), 10u);
    EXPECT_EQ(later[1][9], "90");

    // Normalisation needs every row: damage anywhere leaves it nothing to write, as before.
    const json result = json::parse(*h.call(
        "normalize_import", json{{"importId", "later_damage"}, {"mapping", {{"Date", "date"}, {"Amount", "amount"}}}}.dump()));
    EXPECT_EQ(result["transactions_created"], 0);
    EXPECT_EQ(h.count("SELECT COUNT(*) FROM transactions"), 0);
    EXPECT_EQ(h.count("SELECT COUNT(*) FROM normalized_imports WHERE import_id = 'later_damage'"), 1);

    // Damage among the rows a step reads makes them unreadable, as an unparsable text always was.
    store("early_damage", R"(["Date","Amount"])", R"([["2024-01-01","1"],["2024-01-02",2]])");
    EXPECT_EQ(call("get_import_preview", "early_damage")["sample_rows"], json::array());
    EXPECT_EQ(samples("early_damage"), (std::vector<json>{json::array(), json::array()}));
}

// Earlier versions stored the same JSON in other spellings; any of them reads the same.
TEST_F(StoredImports, EveryStoredSpellingOfTheRowsReads) {
    const json rows = json::parse(
        R"([["Zoë ☕","a \"quoted\" \\ cell","1/1/2024","1"],["😀","line\nbreak","2/1/2024","2"],["","","3/1/2024","3"]])");
    const char* columns = R"(["Client","Note","Date","Amount"])";
    store("compact", columns, rows.dump());
    store("spaced", columns, rows.dump(2));
    store("escaped", columns, rows.dump(-1, ' ', /*ensure_ascii=*/true));
    store("bom", columns, "\xEF\xBB\xBF " + rows.dump(1, '\t', true) + "\n");
    for (const char* id : {"compact", "spaced", "escaped", "bom"}) {
        EXPECT_EQ(call("get_import_preview", id)["sample_rows"], rows) << id;
        EXPECT_EQ(samples(id), (std::vector<json>{json::parse(R"(["Zoë ☕","😀"])"),
                                                  json::parse(R"(["a \"quoted\" \\ cell","line\nbreak"])"),
                                                  json::parse(R"(["1/1/2024","2/1/2024","3/1/2024"])"),
                                                  json::parse(R"(["1","2","3"])")}))
            << id;
        // Normalised one row at a time, each spelling gives the same three transactions.
        auto normalized = h.call("normalize_import",
                                 json{{"importId", id},
                                      {"mapping", {{"Client", "customer"}, {"Note", "service"}, {"Date", "date"},
                                                   {"Amount", "amount"}}}}
                                     .dump());
        ASSERT_TRUE(normalized) << normalized.error();
        EXPECT_EQ(json::parse(*normalized)["transactions_created"], 3) << id;
        EXPECT_EQ(h.count(fmt::format("SELECT COUNT(*) FROM transactions WHERE import_id = '{}' AND description IN "
                                      "('a \"quoted\" \\ cell', 'line\nbreak', '')",
                                      id)),
                  3)
            << id;
    }
}

}  // namespace
}  // namespace vantrel::import
