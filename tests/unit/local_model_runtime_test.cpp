// The local model runtime's control commands against a fake server program on a private search
// path and a fake model server: presence, status shapes, starting with the server answering late,
// never or not at all, and preparing the setup assistant.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ipc/record.hpp"
#include "local_model/process.hpp"
#include "local_model/runtime.hpp"
#include "local_model_fakes.hpp"

namespace vantrel {
namespace {

using testsupport::RuntimeFixture;

// Checks how presence, status, starting and preparing the assistant depend on three things a
// RuntimeFixture controls: which programs can be found, what the model server answers, and how
// many probes it refuses first. A case sets these up, takes a runtime from f.runtime() and calls
// one function, then reads the reply, the started program's log and the counted waits. The table
// tests that use a fixture build a new one per row, so counts and logs start from nothing. The
// last test looks programs up directly in folders of its own.
TEST(LocalModelStatus, ReportsPresenceRunningAndModels) {
    struct Case {
        const char* name;
        bool which;
        bool program;
        const char* tags;  // null: the server refuses every probe
        std::string expected;
    };
    // In the first two rows the server would list a model, yet the reply says not running and no
    // models: without an installed program its answer does not count. In the row with five entries
    // only the two whose name is text survive; a number as name, an entry without one and a bare
    // string are passed over. An unreadable list still means running, because the server did
    // answer.
    const std::vector<Case> cases = {
        {"no which program", false, true, R"({"models":[{"name":"a"}]})",
         R"({"installed":false,"running":false,"models":[]})"},
        {"not installed", true, false, R"({"models":[{"name":"a"}]})",
         R"({"installed":false,"running":false,"models":[]})"},
        {"installed, not answering", true, true, nullptr, R"({"installed":true,"running":false,"models":[]})"},
        {"running with models", true, true,
         R"({"models":[{"name":"llama3:8b"},{"name":7},{"size":1},"x",{"name":"phi3:mini"}]})",
         R"({"installed":true,"running":true,"models":["llama3:8b","phi3:mini"]})"},
        {"running, unreadable list", true, true, "not json", R"({"installed":true,"running":true,"models":[]})"},
        {"running, no models array", true, true, R"({"models":{}})",
         R"({"installed":true,"running":true,"models":[]})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RuntimeFixture f;
        if (!c.which) f.remove_which();
        if (c.program) f.add_server_program();
        if (c.tags) {
            f.model.tags(c.tags);
        } else {
            f.model.never_answer();
        }
        const auto rt = f.runtime();
        // Compared as written JSON, so the order of the keys is checked too.
        EXPECT_EQ(ipc::write_reply(local_model::get_ollama_status(rt)), c.expected);
        // Asking for the status must not start the program, even when it is installed and silent.
        EXPECT_FALSE(f.server_ran());
    }
}

// Another host's answer does not say that the local server runs, nor which models it has.
TEST(LocalModelStatus, AProbeMovedToAnotherHostIsNoAnswer) {
    // Would answer with a model if asked, so a followed redirect would turn running to true and
    // fill the list.
    testsupport::FakeServer elsewhere;
    elsewhere.on("GET", "/api/tags", testsupport::Reply::json(200, R"({"models":[{"name":"llama3:8b"}]})"));
    RuntimeFixture f;
    f.add_server_program();
    f.model.server().on("GET", "/api/tags", testsupport::Reply::redirect(302, elsewhere.url("/api/tags")));
    EXPECT_EQ(ipc::write_reply(local_model::get_ollama_status(f.runtime())),
              R"({"installed":true,"running":false,"models":[]})");
    EXPECT_TRUE(elsewhere.requests().empty());
}

TEST(LocalModelStatus, PresenceCheckAnswersOrFails) {
    RuntimeFixture f;
    // False means that the search ran and found nothing; an error, as further down, means that the
    // search itself could not run.
    EXPECT_EQ(local_model::check_ollama_installed(f.runtime()), false);
    f.add_server_program();
    EXPECT_EQ(local_model::check_ollama_installed(f.runtime()), true);
    f.remove_which();
    // The program is still on the search path here, but without which nobody can look for it. This
    // check reports that as an error, while get_ollama_status turns the same state into
    // "installed":false.
    const auto missing = local_model::check_ollama_installed(f.runtime());
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), "Failed to check for ollama: No such file or directory");
}

TEST(LocalModelStatus, ARuntimeThisAppInstalledCountsAsInstalled) {
    RuntimeFixture f;
    const auto rt = f.runtime();
    // Nothing is added to the search path, so only the copy in installed_dir can make the answer
    // true.
    testsupport::write_server_script(local_model::installed_server_program(rt.installed_dir), f.log);
    EXPECT_EQ(local_model::check_ollama_installed(rt), true);
}

TEST(LocalModelStart, WaitsForTheServerToAnswer) {
    struct Case {
        const char* name;
        bool program;
        int refusals;  // probes refused after the program ran; -1: never answers
        std::string error;
        int waits;
    };
    // There is one wait before each probe, so n refusals take n + 1 waits: 3 refusals give 4, and
    // 14 give 15, the last probe allowed. When the program cannot be started there is no waiting
    // at all.
    const std::vector<Case> cases = {
        {"no program", false, 0, "Failed to start ollama: No such file or directory", 0},
        {"answers at once", true, 0, "", 1},
        {"answers on the fourth probe", true, 3, "", 4},
        {"answers on the fifteenth probe", true, 14, "", 15},
        {"never answers", true, -1, "Ollama started but not responding after 15 seconds", 15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RuntimeFixture f;
        if (c.program) f.add_server_program();
        if (c.refusals < 0) f.model.never_answer(); else f.model.refuse_first(c.refusals);
        const auto result = local_model::start_ollama(f.runtime());
        // Success is mapped to an empty string, so rows with an empty error expect success.
        EXPECT_EQ(result ? std::string() : result.error(), c.error);
        EXPECT_EQ(*f.waits, c.waits);
        // Equal counts show that no probe is made before the first wait and none after the last.
        EXPECT_EQ(f.model.probes(), c.waits);
        if (c.program) {
            // The whole log is compared, so a second start or another argument than serve would
            // fail here as well.
            EXPECT_EQ(f.server_log(), std::string("serve LD=") + testsupport::kCallerLibraryPath + "\n");
        }
    }
}

TEST(LocalModelStart, TheSixteenthProbeIsNeverMade) {
    RuntimeFixture f;
    f.add_server_program();
    // One more refusal than the row above that still succeeds with 14: the sixteenth probe would
    // be answered, but the function has given up by then.
    f.model.refuse_first(15);
    const auto result = local_model::start_ollama(f.runtime());
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "Ollama started but not responding after 15 seconds");
}

TEST(DorroModelName, MatchesTheTagOrTheTagAndAVariant) {
    // A name matches when it is the tag itself or the tag followed by a colon. So
    // "llama3.2:3b:latest" matches, while "-instruct" and "x" after the tag do not, nor does a
    // shorter name or another letter case.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"llama3.2:3b", true},       {"llama3.2:3b:latest", true}, {"llama3.2:3b-instruct", false},
        {"llama3.2:3bx", false},     {"llama3.2", false},          {"llama3.2:3", false},
        {"LLAMA3.2:3B", false},      {"", false},
    };
    for (const auto& [name, expected] : cases) EXPECT_EQ(local_model::is_dorro_model(name), expected) << name;
}

TEST(InitializeDorro, AServerAlreadyAnsweringStartsNothing) {
    struct Case {
        const char* tags;
        bool ready;
    };
    // The "<html>" row answers the probe without a readable list. That counts as a running server
    // that lacks the model, so it asks for a download and is not an error.
    const std::vector<Case> cases = {
        {R"({"models":[{"name":"phi3:mini"},{"name":"llama3.2:3b"}]})", true},
        {R"({"models":[{"name":"llama3.2:3b:q4"}]})", true},
        {R"({"models":[{"name":"llama3.2"}]})", false},
        {"<html>", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tags);
        RuntimeFixture f;
        f.add_server_program();
        f.model.tags(c.tags);
        const auto status = local_model::initialize_dorro(f.runtime());
        ASSERT_TRUE(status) << status.error();
        // needs_download is the opposite of ready in each row, and the size is reported even when
        // nothing has to be downloaded.
        EXPECT_EQ(ipc::write_reply(*status), std::string(R"({"ready":)") + (c.ready ? "true" : "false") +
                                                 R"(,"needs_download":)" + (c.ready ? "false" : "true") +
                                                 R"(,"model_size_mb":2000})");
        EXPECT_FALSE(f.server_ran());
        // The program is on the search path, but the first probe is answered, so there is nothing
        // to start and nothing to wait for.
        EXPECT_EQ(*f.waits, 0);
    }
}

TEST(InitializeDorro, StartsTheServerFromTheSearchPath) {
    RuntimeFixture f;
    f.add_server_program();
    // The refused probe is the one made before starting anything; the next one, after the pause,
    // is answered.
    f.model.refuse_first(1);
    f.model.tags(R"({"models":[{"name":"llama3.2:3b"}]})");
    const auto status = local_model::initialize_dorro(f.runtime());
    ASSERT_TRUE(status) << status.error();
    EXPECT_TRUE(status->ready);
    EXPECT_EQ(f.server_log(), std::string("serve LD=") + testsupport::kCallerLibraryPath + "\n");
    EXPECT_EQ(*f.waits, 1);  // the 3-second pause after starting it
}

TEST(InitializeDorro, FallsBackToTheShippedRuntime) {
    RuntimeFixture f;  // nothing on the search path
    f.model.refuse_first(3);  // before and after trying the search path, then the first wait
    const auto rt = f.runtime();
    const auto shipped = *rt.resource_dir / "binaries" / "ollama";
    // Placed in the resource folder, the first of the two places searched for a shipped runtime.
    testsupport::write_server_script(shipped, f.log);
    const auto status = local_model::initialize_dorro(rt);
    ASSERT_TRUE(status) << status.error();
    EXPECT_FALSE(status->ready);
    EXPECT_TRUE(status->needs_download);
    // A shipped runtime gets its own folder as library path, unlike one from the search path,
    // which keeps the caller's.
    EXPECT_EQ(f.server_log(), "serve LD=" + shipped.parent_path().string() + "\n");
    // Nothing was started from the search path, so that attempt adds no pause. The third refusal
    // uses up the first wait and the probe after the second is answered, which makes 2.
    EXPECT_EQ(*f.waits, 2);
}

TEST(InitializeDorro, NamesBothFoldersWhenNoRuntimeIsFound) {
    RuntimeFixture f;
    f.model.never_answer();
    auto rt = f.runtime();
    const auto status = local_model::initialize_dorro(rt);
    ASSERT_FALSE(status);
    // Both candidates are named in the order they are tried, the resource folder before the
    // build-time folder.
    EXPECT_EQ(status.error(), "Bundled Ollama binary not found at " + (*rt.resource_dir / "binaries/ollama").string() +
                                  " or " + (*rt.build_time_dir / "binaries/ollama").string());

    rt.build_time_dir.reset();  // a release build
    const auto release = local_model::initialize_dorro(rt);
    ASSERT_FALSE(release);
    // Without a build-time folder there is one candidate, and the "or" part is dropped from the
    // message.
    EXPECT_EQ(release.error(), "Bundled Ollama binary not found at " + (*rt.resource_dir / "binaries/ollama").string());
    EXPECT_FALSE(f.server_ran());
}

TEST(InitializeDorro, AShippedRuntimeThatNeverAnswersFails) {
    RuntimeFixture f;
    f.model.never_answer();
    const auto rt = f.runtime();
    // Only the build-time folder holds a program here, so this also covers falling through to the
    // second candidate.
    testsupport::write_server_script(*rt.build_time_dir / "binaries" / "ollama", f.log);
    const auto status = local_model::initialize_dorro(rt);
    ASSERT_FALSE(status);
    // Worded differently from the start_ollama error, so the two can be told apart although both
    // give up after 15 waits.
    EXPECT_EQ(status.error(), "Bundled Ollama started but not responding after 15 seconds");
    EXPECT_EQ(*f.waits, 15);
}

}  // namespace
}  // namespace vantrel

namespace vantrel {
namespace {

// Only absolute folders count: a relative entry (or an empty one, which means the working folder)
// would start whatever program sits where the application happens to run.
TEST(ProgramLookup, SearchesAbsoluteFoldersInOrder) {
    testsupport::ScratchDir dir;
    const auto first = dir.path() / "first";
    const auto second = dir.path() / "second";
    testsupport::write_server_script(second / "ollama", dir.path() / "log");
    // Has the right name but no permission to run. The search has to pass over it and go on to the
    // next folder instead of stopping at the first match.
    testsupport::write_text(first / "ollama", "not executable");
    // A folder normally carries the execute permission, so testing that permission alone would
    // take it for a program.
    std::filesystem::create_directories(first / "dir-named-ollama");
    const std::string both = first.string() + ":" + second.string();

    struct Case {
        std::string program;
        std::string path;
        std::string expected;
    };
    // The second row joins an empty entry, ".", the relative "first" and the absolute first
    // folder. Three are ignored and the last holds no runnable file, so nothing is found.
    // "../second/ollama" would lead to the real program if it were simply joined to the folder, so
    // a name with a path in it is refused. An empty name would stand for the folder itself.
    const std::vector<Case> cases = {
        {"ollama", both, (second / "ollama").string()},
        {"ollama", ":.:first:" + first.string(), "No such file or directory"},
        {"dir-named-ollama", first.string(), "No such file or directory"},
        {"../second/ollama", first.string(), "No such file or directory"},
        {"", both, "No such file or directory"},
    };
    for (const auto& c : cases) {
        const auto found = local_model::find_on_path(c.program, c.path);
        // The found path and the error text share one string, so a row needs a single expected
        // value for either outcome.
        EXPECT_EQ(found ? found->string() : found.error(), c.expected) << c.program << " in " << c.path;
    }
}

}  // namespace
}  // namespace vantrel
