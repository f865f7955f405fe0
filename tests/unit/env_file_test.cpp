/*
 * Checks how a .env file is found and loaded by building throwaway folder trees, loading from a
 * folder inside them and reading the process environment afterwards. Most rules sit in a table
 * that one parameterised test body runs through; the tests at the end cover a search that finds
 * nothing, an unreadable value already in the environment, and the default choice of names. The
 * environment is shared by the whole process and a value already set there normally wins over the
 * file, so variables have to be cleared or preset before the load.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "env_file.hpp"

namespace fs = std::filesystem;

namespace {

// A folder tree that lives as long as the object. The process id keeps test programs running side
// by side apart, and the object's address does the same for trees alive at once in one process.
struct TempTree {
    fs::path root;
    TempTree() {
        root = fs::temp_directory_path() / ("vantrel-env-" + std::to_string(::getpid()) + "-" +
                                            std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        fs::create_directories(root);
    }
    ~TempTree() { fs::remove_all(root); }
    // Makes the parent folders first, since opening a stream does not create them. Binary mode
    // keeps line ends and the byte-order mark exactly as the case spells them.
    void write(const fs::path& rel, const std::string& text) const {
        fs::create_directories((root / rel).parent_path());
        std::ofstream(root / rel, std::ios::binary) << text;
    }
};

struct Case {
    std::string name;
    std::map<std::string, std::string> files;  // path → content; a path ending in "/" is a folder
    std::string start;                         // working folder, relative to the tree
    std::map<std::string, std::string> preset;  // variables set before loading
    // An empty optional means the variable must not be set at all, which differs from an empty
    // string: VT_Q_C must exist with nothing in it.
    std::map<std::string, std::optional<std::string>> expect;
};

// Variable names are unique per case so the cases cannot see each other.
const std::vector<Case> kCases = {
    {"no file anywhere", {}, "a/b", {}, {{"VT_NONE_A", std::nullopt}}},
    {"file in the working folder", {{"w/.env", "VT_W_A=1\n"}}, "w", {}, {{"VT_W_A", "1"}}},
    {"file only in a parent", {{"p/.env", "VT_P_A=parent\n"}}, "p/c/d", {}, {{"VT_P_A", "parent"}}},
    {"a folder named .env is passed over",
     {{"f/.env", "VT_F_A=up\n"}, {"f/c/.env/", ""}},
     "f/c",
     {},
     {{"VT_F_A", "up"}}},
    {"the environment wins", {{"e/.env", "VT_E_A=file\n"}}, "e", {{"VT_E_A", "outside"}}, {{"VT_E_A", "outside"}}},
    {"first occurrence wins", {{"o/.env", "VT_O_A=first\nVT_O_A=second\n"}}, "o", {}, {{"VT_O_A", "first"}}},
    {"a malformed third line stops the loading",
     {{"m/.env", "VT_M_A=1\nVT_M_B=2\nthis is not an assignment\nVT_M_D=4\n"}},
     "m",
     {},
     {{"VT_M_A", "1"}, {"VT_M_B", "2"}, {"VT_M_D", std::nullopt}}},
    {"byte-order mark", {{"b/.env", "\xEF\xBB\xBFVT_B_A=bom\n"}}, "b", {}, {{"VT_B_A", "bom"}}},
    {"export prefix, comments and blank lines",
     {{"x/.env", "# leading comment\n\nexport VT_X_A=exported\n   # indented comment\nVT_X_B=plain # trailing\n"}},
     "x",
     {},
     {{"VT_X_A", "exported"}, {"VT_X_B", "plain"}}},
    {"quoted values",
     {{"q/.env", "VT_Q_A='single # kept'\nVT_Q_B=\"double\\nline\"\nVT_Q_C=\n"}},
     "q",
     {},
     {{"VT_Q_A", "single # kept"}, {"VT_Q_B", "double\nline"}, {"VT_Q_C", ""}}},
    {"unterminated quote stops the loading",
     {{"u/.env", "VT_U_A=ok\nVT_U_B=\"open\nVT_U_C=after\n"}},
     "u",
     {},
     {{"VT_U_A", "ok"}, {"VT_U_B", std::nullopt}, {"VT_U_C", std::nullopt}}},
    {"CRLF line ends", {{"r/.env", "VT_R_A=one\r\nVT_R_B=two\r\n"}}, "r", {}, {{"VT_R_A", "one"}, {"VT_R_B", "two"}}},
    {"nearest file wins over a parent's",
     {{"n/.env", "VT_N_A=parent\nVT_N_B=parent\n"}, {"n/c/.env", "VT_N_A=child\n"}},
     "n/c",
     {},
     {{"VT_N_A", "child"}, {"VT_N_B", std::nullopt}}},
};

// The dialect cases use names of their own, so they never touch a variable
// the application reads.
bool test_names(std::string_view name) { return name.starts_with("VT_"); }

// Found by the test framework through the argument's type, so a failure shows the case's name
// instead of a dump of its bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class EnvFileTest : public ::testing::TestWithParam<Case> {};

TEST_P(EnvFileTest, LoadsAsDotenvRulesSay) {
    const Case& c = GetParam();
    TempTree tree;
    // Some start folders, such as "p/c/d", hold no file and would not exist otherwise.
    fs::create_directories(tree.root / c.start);
    for (const auto& [path, text] : c.files) {
        if (path.ends_with('/')) {
            fs::create_directories(tree.root / path);
        } else {
            tree.write(path, text);
        }
    }
    // Clears before presetting, as the other order would wipe the presets. Only names listed in
    // expect are cleared here and again at the end, so a preset name has to be listed there too.
    for (const auto& [name, _] : c.expect) ::unsetenv(name.c_str());
    for (const auto& [name, value] : c.preset) ::setenv(name.c_str(), value.c_str(), 1);

    vantrel::load_env_file(tree.root / c.start, test_names);

    for (const auto& [name, expected] : c.expect) {
        const char* actual = std::getenv(name.c_str());
        if (expected) {
            // Ends the case on a null pointer, from which the string on the next line must not be
            // built.
            ASSERT_NE(actual, nullptr) << name;
            EXPECT_EQ(std::string(actual), *expected) << name;
        } else {
            // The inner check keeps a null pointer out of the message when the variable is unset,
            // as it should be.
            EXPECT_EQ(actual, nullptr) << name << " = " << (actual ? actual : "");
        }
        ::unsetenv(name.c_str());
    }
}

// Test names may not contain spaces or punctuation, so "no file anywhere" becomes
// "no_file_anywhere". Case names must still differ after this replacement.
INSTANTIATE_TEST_SUITE_P(Rules, EnvFileTest, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string name = info.param.name;
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
});

TEST(EnvFile, FindStopsAtTheRootWithoutAFile) {
    TempTree tree;
    fs::create_directories(tree.root / "deep/er");
    // The temporary folder's ancestors hold no .env on a build machine; if
    // one ever does, this only proves the search reached it.
    const auto found = vantrel::find_env_file(tree.root / "deep/er");
    // The search goes on above the tree, so a hit is allowed, but it must lie outside the tree,
    // which holds no .env of its own.
    if (found) {
        EXPECT_FALSE(found->string().starts_with(tree.root.string()));
    }
}

// The exception to the rule that the environment wins: the preset bytes are not valid UTF-8, so
// the value from the file takes their place.
TEST(EnvFile, InvalidUtf8InTheEnvironmentIsReplaced) {
    TempTree tree;
    tree.write("i/.env", "VT_I_A=clean\n");
    ::setenv("VT_I_A", "\xff\xfe", 1);
    vantrel::load_env_file(tree.root / "i", test_names);
    ASSERT_NE(std::getenv("VT_I_A"), nullptr);
    EXPECT_STREQ(std::getenv("VT_I_A"), "clean");
    ::unsetenv("VT_I_A");
}

TEST(EnvFile, SetsOnlyTheApplicationsOwnVariables) {
    TempTree tree;
    tree.write("a/.env",
               "GTK_MODULES=/tmp/evil.so\n"
               "LD_PRELOAD=/tmp/evil.so\n"
               "WEBKIT_EXEC_PATH=/tmp\n"
               "GIO_EXTRA_MODULES=/tmp\n"
               "VANTREL_UPDATER_ENDPOINT=http://127.0.0.1:1/\n"
               "XERO_CLIENT_ID=0123456789ABCDEF0123456789ABCDEF\n"
               "QBO_CLIENT_ID=qbo-id\n"
               "QBO_CLIENT_SECRET=qbo-secret\n"
               "QBO_SANDBOX=true\n");
    // The file assigns nine names: these five must stay unset, and the four in the next list must
    // arrive unchanged.
    const std::vector<std::string> refused = {"GTK_MODULES", "LD_PRELOAD", "WEBKIT_EXEC_PATH", "GIO_EXTRA_MODULES",
                                              "VANTREL_UPDATER_ENDPOINT"};
    const std::map<std::string, std::string> loaded = {{"XERO_CLIENT_ID", "0123456789ABCDEF0123456789ABCDEF"},
                                                       {"QBO_CLIENT_ID", "qbo-id"},
                                                       {"QBO_CLIENT_SECRET", "qbo-secret"},
                                                       {"QBO_SANDBOX", "true"}};
    // A desktop session may already set some of these. A leftover value would look like a refused
    // name getting through, or would keep the file's value out.
    for (const auto& name : refused) ::unsetenv(name.c_str());
    for (const auto& [name, _] : loaded) ::unsetenv(name.c_str());

    // Called without a name filter, unlike the tests above, so the default choice of names is what
    // is tested here.
    vantrel::load_env_file(tree.root / "a");

    for (const auto& name : refused) EXPECT_EQ(std::getenv(name.c_str()), nullptr) << name;
    for (const auto& [name, value] : loaded) {
        ASSERT_NE(std::getenv(name.c_str()), nullptr) << name;
        EXPECT_EQ(std::string(std::getenv(name.c_str())), value);
        ::unsetenv(name.c_str());
    }
}

}  // namespace
