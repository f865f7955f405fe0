// Installing the local model runtime from a fake download server: a good archive is checked,
// unpacked, swapped in and started; a missing digest, a wrong digest, a truncated download and a
// refused download each stop before anything runs, with the old copy left as it was.

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <fmt/format.h>
#include <memory>
#include <string>
#include <vector>

#include "command_test_support.hpp"
#include "credential_test_support.hpp"
#include "ipc/events.hpp"
#include "local_model/build_settings.hpp"
#include "local_model/install.hpp"
#include "local_model/process.hpp"
#include "local_model_fakes.hpp"
#include "model_fakes.hpp"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using testsupport::EventRecorder;
using testsupport::Reply;

// Runs local_model::install_ollama on a small tar archive built in a scratch folder and served
// over HTTP. InstallTest::SetUp puts an old copy in rt.installed_dir and packs the new one; a test
// then registers a reply for the archive's path, calls the installer with a digest, usually from
// sha256_hex, and checks the result, the folder and the recorded events. The two log files tell
// the copies apart: a started old program writes old.log, a new one new.log. The last test skips
// the fixture and goes through the command harness.
std::string sha256_hex(const std::string& bytes) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    EVP_Digest(bytes.data(), bytes.size(), out, &n, EVP_sha256(), nullptr);
    std::string hex;
    for (unsigned int i = 0; i < n; ++i) hex += fmt::format("{:02x}", out[i]);
    return hex;
}

// Members are initialised in the order written, and app, rt and both log paths read f or recorder,
// so those two have to stay above them.
struct InstallTest : ::testing::Test {
    testsupport::RuntimeFixture f;
    testsupport::FakeServer downloads;
    std::shared_ptr<EventRecorder> recorder = std::make_shared<EventRecorder>();
    ipc::AppHandle app{recorder, f.dir.path(), nullptr};
    local_model::LocalRuntime rt = f.runtime();
    fs::path new_log = f.dir.path() / "new.log";
    fs::path old_log = f.dir.path() / "old.log";
    // The archive's bytes, not its path. The same string is served and hashed, so the digest
    // matches unless a test passes another one.
    std::string archive;

    void SetUp() override {
        // The copy already installed, which must survive every refusal.
        testsupport::write_server_script(local_model::installed_server_program(rt.installed_dir), old_log);
        // The new archive has no file named OLD. Its presence proves that the old folder is still
        // there, and its absence proves a real swap, since unpacking over the old folder would
        // leave it behind.
        testsupport::write_text(rt.installed_dir / "OLD", "old copy");
        archive = make_archive();
    }

    // runtime.tgz holding bin/ollama (a script that logs to new.log) and lib/ollama/libfake.so.
    std::string make_archive() {
        // Staging folder, archive and logs lie directly in f.dir. They must stay out of the parent
        // of installed_dir, where the leftover checks accept no entry but local-runtime.
        const fs::path staging = f.dir.path() / "staging";
        testsupport::write_server_script(staging / "bin" / "ollama", new_log);
        testsupport::write_text(staging / "lib" / "ollama" / "libfake.so", "not really a library");
        const fs::path out = f.dir.path() / "runtime.tgz";
        // With -C the members are stored as bin/... and lib/..., relative to staging. Without it
        // they would carry the scratch folder's path, and the installer would not find bin/ollama
        // at the top.
        const auto made = local_model::run_and_wait(
            {"/usr/bin/tar", {"-c", "-z", "-f", out.string(), "-C", staging.string(), "bin", "lib"}, {}});
        // An ASSERT macro needs a function returning void, so a failed tar throws. Thrown out of
        // SetUp, it fails the test before its body runs.
        if (!made || made->exit_code != 0) throw std::runtime_error("tar failed");
        return testsupport::read_text(out);
    }

    local_model::InstallSettings settings(std::string digest) {
        return {downloads.url("/download/runtime.tgz"), std::move(digest), false};
    }

    // new_log shows whether the downloaded program ran, old_log whether the old one was started
    // again, and lib whether anything was unpacked in place. No probes means the installer stopped
    // before it waited for a server.
    void expect_old_copy_untouched() {
        EXPECT_EQ(testsupport::read_text(rt.installed_dir / "OLD"), "old copy");
        EXPECT_FALSE(fs::exists(new_log));
        EXPECT_FALSE(fs::exists(old_log));
        EXPECT_FALSE(fs::exists(rt.installed_dir / "lib"));
        EXPECT_EQ(f.model.probes(), 0);
        // A download or unpacking folder left next to the installed copy would show up here as a
        // second entry.
        for (const auto& entry : fs::directory_iterator(rt.installed_dir.parent_path()))
            EXPECT_EQ(entry.path().filename(), "local-runtime") << "left behind: " << entry.path();
    }

    // Turns the events into one list in sending order: a progress event gives its status text, any
    // other event its own name. So a finished installation ends with "Starting local AI...",
    // "ollama-install-done".
    std::vector<std::string> statuses() {
        std::vector<std::string> out;
        for (const auto& [name, payload] : recorder->events())
            out.push_back(name == "ollama-install-progress" ? nlohmann::json::parse(payload)["status"].get<std::string>()
                                                            : name);
        return out;
    }
};

TEST_F(InstallTest, AGoodArchiveIsInstalledAndStarted) {
    downloads.on("GET", "/download/runtime.tgz", Reply::text(200, archive));
    // Two refused probes make the third one succeed, and with one wait before each probe that
    // gives the 3 waits checked below.
    f.model.refuse_first(2);
    const auto result = local_model::install_ollama(rt, app, settings(sha256_hex(archive)));
    ASSERT_TRUE(result) << result.error();

    EXPECT_FALSE(f.server_ran());  // the fixture's own program is not the one started
    // The script writes its log from a process of its own, so the file may appear after
    // install_ollama has returned.
    EXPECT_TRUE(testsupport::wait_for_file(new_log));
    // The installed copy is started with the caller's library path, not with a path of its own.
    EXPECT_EQ(testsupport::read_text(new_log), std::string("serve LD=") + testsupport::kCallerLibraryPath + "\n");
    EXPECT_FALSE(fs::exists(old_log));
    EXPECT_FALSE(fs::exists(rt.installed_dir / "OLD"));
    EXPECT_EQ(testsupport::read_text(rt.installed_dir / "lib" / "ollama" / "libfake.so"), "not really a library");
    EXPECT_EQ(*f.waits, 3);
    for (const auto& entry : fs::directory_iterator(rt.installed_dir.parent_path()))
        EXPECT_EQ(entry.path().filename(), "local-runtime") << "left behind: " << entry.path();

    const auto events = recorder->events();
    // One opening event, one closing download event and the four final ones make six. This also
    // keeps the counting from the end below, and the iterator end() - 4, inside the list.
    ASSERT_GE(events.size(), 6u);
    // The opening event goes out with a fixed total of 100; the real size appears in the later
    // download events.
    EXPECT_EQ(events.front().second, R"({"status":"Downloading local AI runtime...","completed":0,"total":100})");
    // Counted from the end because the number of download events in between is not fixed: the last
    // four are the three later steps and the done event, so the fifth from the end is the final
    // download count. Doubled braces are fmt's escape for literal ones.
    EXPECT_EQ(events[events.size() - 5].second,
              fmt::format(R"({{"status":"Downloading local AI runtime...","completed":{0},"total":{0}}})", archive.size()));
    const auto all = statuses();
    const std::vector<std::string> tail(all.end() - 4, all.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"Installing...", "Finishing installation...", "Starting local AI...",
                                              "ollama-install-done"}));
    EXPECT_EQ(events[events.size() - 4].second, R"({"status":"Installing...","completed":null,"total":null})");
    EXPECT_EQ(events.back().second, "null");
}

TEST_F(InstallTest, RefusalsRunNothingAndKeepTheOldCopy) {
    struct Case {
        const char* name;
        std::string digest;
        std::optional<Reply> reply;
        std::string error_start;
        std::vector<std::string> statuses;
    };
    const std::string good = sha256_hex(archive);
    std::vector<Case> cases;
    cases.push_back({"no pinned digest", "", Reply::text(200, archive), std::string(local_model::kNoPinnedDigest), {}});
    // Dropping the first digit leaves 63 of the 64 hex digits. That gets the same error as an
    // empty digest, before any request.
    cases.push_back({"malformed digest", good.substr(1), Reply::text(200, archive),
                     std::string(local_model::kNoPinnedDigest), {}});
    // This digest is well formed, so the archive is downloaded in full and the mismatch comes to
    // light only after "Installing..." has been sent.
    cases.push_back({"wrong digest", sha256_hex("something else"), Reply::text(200, archive),
                     std::string(local_model::kDigestMismatch),
                     {"Downloading local AI runtime...", "Downloading local AI runtime...", "Installing..."}});
    // Half of the archive arrives and then the connection closes. Only the opening status is
    // expected, so the received half adds no progress event.
    cases.push_back({"truncated", good, Reply::text(200, "").chunk(archive.substr(0, archive.size() / 2)).close(),
                     "Download error: ", {"Downloading local AI runtime..."}});
    cases.push_back({"refused", good, Reply::text(404, "gone"), "Download failed with status: 404 Not Found",
                     {"Downloading local AI runtime..."}});
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both have to be replaced together: app sends to the recorder it was built with, while
        // statuses() reads the member. Otherwise a case would see no events, or those of earlier
        // cases.
        recorder = std::make_shared<EventRecorder>();
        app = ipc::AppHandle{recorder, f.dir.path(), nullptr};
        downloads.on("GET", "/download/runtime.tgz", *c.reply);
        const auto result = local_model::install_ollama(rt, app, settings(c.digest));
        ASSERT_FALSE(result);
        EXPECT_TRUE(result.error().starts_with(c.error_start)) << result.error();
        EXPECT_EQ(statuses(), c.statuses);
        // The rounds share one installed folder and one probe count, so damage done by an early
        // case also fails the later ones.
        expect_old_copy_untouched();
    }
    // Without a digest nothing was even asked for.
    EXPECT_EQ(downloads.requests().size(), 3u);
}

TEST_F(InstallTest, AnArchiveWithoutTheProgramIsNotInstalled) {
    const fs::path staging = f.dir.path() / "other";
    testsupport::write_text(staging / "README", "nothing to run");
    const fs::path out = f.dir.path() / "other.tgz";
    ASSERT_TRUE(local_model::run_and_wait({"/usr/bin/tar", {"-czf", out.string(), "-C", staging.string(), "README"}, {}}));
    const std::string other = testsupport::read_text(out);
    downloads.on("GET", "/download/runtime.tgz", Reply::text(200, other));
    // The digest fits these bytes, so the download and the digest check pass and the refusal can
    // come only from what the archive holds.
    const auto result = local_model::install_ollama(rt, app, settings(sha256_hex(other)));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "Extract failed: the archive holds no bin/ollama program");
    expect_old_copy_untouched();
}

TEST_F(InstallTest, AServerThatNeverAnswersAfterInstallingIsReported) {
    downloads.on("GET", "/download/runtime.tgz", Reply::text(200, archive));
    f.model.never_answer();
    const auto result = local_model::install_ollama(rt, app, settings(sha256_hex(archive)));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "Installation completed but the runtime is not responding. Please try again.");
    // The installer gives a new copy 30 waits, twice the 15 that start_ollama allows.
    EXPECT_EQ(*f.waits, 30);
    EXPECT_NE(statuses().back(), "ollama-install-done");
}

// The command as the page calls it, in a build that pins no digest: refused before any traffic.
TEST(InstallCommand, ABuildWithoutAPinnedDigestRefusesAtOnce) {
    // With a pinned digest the command would get past this check and on to a real download.
    if (!local_model::runtime_sha256().empty()) GTEST_SKIP() << "this build pins a digest";
    auto events = std::make_shared<EventRecorder>();
    cmdtest::Harness h{std::make_shared<credtest::MemoryCredentialStore>(), events};
    const auto result = h.call("install_ollama");
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), local_model::kNoPinnedDigest);
    // Not even the opening "Downloading" status is sent, so the digest is checked before the first
    // event.
    EXPECT_TRUE(events->events().empty());
}

}  // namespace
}  // namespace vantrel
