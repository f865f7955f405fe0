// The credential store: the checks every backend shares, the Secret Service backend against a
// real keyring daemon, and what a run without any keyring answers.

#include <gtest/gtest.h>

#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <sys/un.h>
#include <unistd.h>

#include <csignal>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "command_test_support.hpp"
#include "credential_test_support.hpp"

namespace vantrel {
namespace {

using credtest::MemoryCredentialStore;

TEST(CredentialStore, EntriesCheckTheirAttributesButNotTheSecretsSize) {
    MemoryCredentialStore store;
    auto entry = CredentialEntry::open(store, kCredentialService, "long");
    ASSERT_TRUE(entry);
    // Far past the 2,560 UTF-16 bytes another platform's store holds: the Secret Service has no
    // such limit, and a long token pair must not make sign-in fail.
    std::string long_secret(4000, 'a');
    for (int i = 0; i < 700; ++i) long_secret += "😀";
    ASSERT_TRUE(entry->set_password(long_secret));
    EXPECT_EQ(store.peek(kCredentialService, "long"), long_secret);

    EXPECT_EQ(CredentialEntry::open(store, kCredentialService, "").error().text(),
              "Attribute user is invalid: cannot be empty");
    EXPECT_EQ(CredentialEntry::open(store, "", "u").error().text(), "Attribute service is invalid: cannot be empty");
}

TEST(CredentialStore, FailureTextsOfTheStore) {
    EXPECT_EQ(CredentialError::no_entry().text(), "No matching entry found in secure storage");
    EXPECT_TRUE(CredentialError::no_entry().is_no_entry());
    EXPECT_EQ(CredentialError::platform_failure("x").text(), "Platform secure storage failure: x");
    EXPECT_EQ(CredentialError::no_storage_access("x").text(), "Couldn't access platform secure storage: x");
    EXPECT_EQ(CredentialError::invalid("user", "y").text(), "Attribute user is invalid: y");
    EXPECT_EQ(CredentialError::bad_encoding().text(), "Data is not UTF-8 encoded");
    EXPECT_EQ(CredentialError::ambiguous(2, "a, b").text(), "Entry is matched by 2 credentials: a, b");
    EXPECT_FALSE(CredentialError::no_storage_access("x").is_no_entry());
}

TEST(SecretServiceStore, SetGetReplaceDeleteAgainstTheKeyring) {
    VANTREL_REQUIRE_KEYRING(store);
    auto entry = CredentialEntry::open(store, kCredentialService, "round_trip");
    ASSERT_TRUE(entry);
    (void)entry->delete_credential();

    auto missing = entry->get_password();
    ASSERT_FALSE(missing);
    EXPECT_TRUE(missing.error().is_no_entry()) << missing.error().text();

    const std::string secret = " sk-ünïcødé \"quoted\" 😀 ";
    ASSERT_TRUE(entry->set_password(secret));
    EXPECT_EQ(entry->get_password().value(), secret);
    ASSERT_TRUE(entry->set_password("second"));
    EXPECT_EQ(entry->get_password().value(), "second");
    ASSERT_TRUE(entry->set_password(""));
    EXPECT_EQ(entry->get_password().value(), "");
    // A long token pair (64 KiB, with characters outside the basic plane) goes through the daemon whole.
    std::string long_secret;
    while (long_secret.size() < 64 * 1024) long_secret += "eyJhbGciOiJIUzI1NiJ9.😀ü.";
    ASSERT_TRUE(entry->set_password(long_secret));
    EXPECT_EQ(entry->get_password().value(), long_secret);

    // Another user of the same service is another entry.
    auto other = CredentialEntry::open(store, kCredentialService, "round_trip_other");
    EXPECT_TRUE(other->get_password().error().is_no_entry());

    EXPECT_TRUE(entry->delete_credential());
    auto again = entry->delete_credential();
    ASSERT_FALSE(again);
    EXPECT_TRUE(again.error().is_no_entry());
    EXPECT_TRUE(entry->get_password().error().is_no_entry());
}

// Run in a fresh process whose session bus leads nowhere: every credential command answers with
// the store's text instead of crashing or reporting a missing entry as success.
void run_without_keyring() {
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/vantrel-test-bus", 1);
    cmdtest::Harness h(make_secret_service_credential_store());
    const auto show = [](const char* name, const std::expected<std::string, std::string>& r) {
        std::fprintf(stderr, "%s: %s\n", name, r ? r->c_str() : r.error().c_str());
    };
    show("get_auth_tokens", h.call("get_auth_tokens"));
    show("store_auth_tokens", h.call("store_auth_tokens", R"({"accessToken":"a","refreshToken":"r"})"));
    show("delete_auth_tokens", h.call("delete_auth_tokens"));
    show("save_api_key", h.call("save_api_key", R"({"provider":"openai","key":"sk-123456789012"})"));
    show("get_api_key", h.call("get_api_key"));
    show("delete_api_key", h.call("delete_api_key"));
    show("get_api_key_status", h.call("get_api_key_status"));
    std::fflush(stderr);
    std::exit(0);
}

TEST(SecretServiceStore, WithoutAKeyringCommandsAnswerTheStoreText) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string no_access = "Couldn't access platform secure storage: [^\n]+";
    EXPECT_EXIT(run_without_keyring(), ::testing::ExitedWithCode(0),
                "get_auth_tokens: Failed to read auth tokens: " + no_access + "\n"
                "store_auth_tokens: Failed to store auth tokens: " + no_access + "\n"
                "delete_auth_tokens: Failed to delete auth tokens: " + no_access + "\n"
                "save_api_key: Failed to store API key: " + no_access + "\n"
                "get_api_key: The keyring did not answer, so the API key could not be read [(]" + no_access +
                    "[)]. Unlock the keyring, then try again.\n"
                "delete_api_key: Failed to delete API key: " + no_access + "\n"
                "get_api_key_status: [{]\"configured\":false,\"provider\":null,\"masked_key\":null[}]\n");
}

// Run in a fresh process whose session bus takes the connection and never answers, as a keyring
// daemon that has hung looks to its callers: each call gives up at its own time-out with the
// store's text.
void run_with_a_silent_bus() {
    char folder[] = "/tmp/vantrel-silent-bus-XXXXXX";
    if (!::mkdtemp(folder)) std::exit(2);
    const std::string path = std::string(folder) + "/bus";
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    // Connections wait in the backlog: accepted by nobody, answered by nobody.
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener, 16) != 0)
        std::exit(2);
    ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + path).c_str(), 1);
    auto store = make_secret_service_credential_store(std::chrono::milliseconds(300));
    const auto show = [](const char* name, const auto& r) {
        std::fprintf(stderr, "%s: %s\n", name, r ? "answered" : r.error().text().c_str());
    };
    show("get", store->get_secret(kCredentialService, "probe"));
    show("set", store->set_secret(kCredentialService, "probe", "secret"));
    show("delete", store->without_prompts().delete_secret(kCredentialService, "probe"));
    std::fflush(stderr);
    ::unlink(path.c_str());
    ::rmdir(folder);
    std::exit(0);
}

TEST(SecretServiceStore, AStoreThatNeverAnswersFailsEachCallAtItsTimeOut) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string late = "Couldn't access platform secure storage: the keyring did not answer within 300 ms\n";
    EXPECT_EXIT(run_with_a_silent_bus(), ::testing::ExitedWithCode(0), "get: " + late + "set: " + late + "delete: " + late);
}

// What the app reaches when no one may be asked: the store's view without prompts.
class QuietStore final : public CredentialStore {
public:
    explicit QuietStore(std::shared_ptr<CredentialStore> real) : real_(std::move(real)) {}
    CredentialResult<void> set_secret(std::string_view s, std::string_view u, std::string_view v) override {
        return real_->without_prompts().set_secret(s, u, v);
    }
    CredentialResult<std::string> get_secret(std::string_view s, std::string_view u) override {
        return real_->without_prompts().get_secret(s, u);
    }
    CredentialResult<void> delete_secret(std::string_view s, std::string_view u) override {
        return real_->without_prompts().delete_secret(s, u);
    }

private:
    std::shared_ptr<CredentialStore> real_;
};

std::string run_quietly(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buf[512];
        while (std::fgets(buf, sizeof buf, pipe)) out += buf;
        ::pclose(pipe);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    return out;
}

// A session of its own for one death-test process: a folder for HOME and the runtime files, and
// this process made the reaper of everything it starts, so that the bus and the keyring daemons
// (which put themselves in the background, out of their starter's reach) stay its children.
// However the run leaves it, they are ended and the folder is removed.
class PrivateSession {
public:
    PrivateSession() {
        if (::prctl(PR_SET_CHILD_SUBREAPER, 1) != 0 || !::mkdtemp(folder_)) return;
        ready_ = true;
        ::setenv("HOME", folder_, 1);
        ::setenv("XDG_DATA_HOME", (home() + "/data").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", folder_, 1);
    }
    PrivateSession(const PrivateSession&) = delete;
    PrivateSession& operator=(const PrivateSession&) = delete;
    ~PrivateSession() {
        end_children();
        if (ready_) {
            std::error_code ignored;
            std::filesystem::remove_all(folder_, ignored);
        }
    }

    bool ready() const { return ready_; }
    std::string home() const { return folder_; }

private:
    // Every live child, the daemons reparented to us included: killed, waited for, and asked
    // again, since a bus that ends hands the daemons it started on to us.
    static void end_children() {
        for (;;) {
            std::vector<pid_t> children;
            std::error_code ec;
            for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
                const std::string name = entry.path().filename();
                if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
                std::ifstream stat(entry.path() / "stat");
                std::string line;
                if (!std::getline(stat, line)) continue;
                // "pid (command) state ppid ...": the command may hold blanks and brackets.
                const auto close = line.rfind(')');
                if (close == std::string::npos) continue;
                std::istringstream rest(line.substr(close + 1));
                char state = 0;
                pid_t parent = 0;
                if (rest >> state >> parent && parent == ::getpid()) children.push_back(std::stoi(name));
            }
            if (children.empty()) return;
            for (const pid_t child : children) {
                ::kill(child, SIGKILL);
                while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
                }
            }
        }
    }

    char folder_[40] = "/tmp/vantrel-locked-keyring-XXXXXX";
    bool ready_ = false;
};

// The API key is stored while the keyring is unlocked; the keyring daemon then ends, and the next
// call starts it afresh (as the first call after an automatic log-in does), with the keyring
// locked. The key and the status must not read as "nothing stored". Answers the exit status.
int keyring_locked_at_start() {
    // Nothing of the session this runs in: its keyring's control socket, and a display a prompt
    // could wait on.
    ::unsetenv("GNOME_KEYRING_CONTROL");
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    const std::string bus = run_quietly("dbus-daemon --session --fork --print-address=1");
    if (bus.empty()) return 3;
    ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.c_str(), 1);
    (void)run_quietly("printf vantrel-test | gnome-keyring-daemon --unlock --components=secrets");

    // Stored from a process of its own, so this one meets only the daemon that starts locked.
    if (const pid_t child = ::fork(); child == 0) {
        cmdtest::Harness h(std::make_shared<QuietStore>(make_secret_service_credential_store()));
        const auto saved = h.call("save_api_key", R"({"provider":"openai","key":"sk-locked-keyring-1"})");
        std::_Exit(saved ? 0 : 4);
    } else {
        int status = 0;
        ::waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return 5;
    }
    const std::string owner = run_quietly(
        "gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus "
        "--method org.freedesktop.DBus.GetConnectionUnixProcessID org.freedesktop.secrets");
    // "(uint32 1234,)"
    const auto number = owner.find("uint32 ");
    if (number == std::string::npos) return 6;
    const int daemon = std::atoi(owner.c_str() + number + 7);
    if (daemon <= 1) return 6;
    ::kill(daemon, SIGTERM);
    bool gone = false;
    for (int i = 0; i < 200 && !gone; ++i) {
        gone = run_quietly("gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus "
                           "--method org.freedesktop.DBus.NameHasOwner org.freedesktop.secrets") == "(false,)";
        if (!gone) ::usleep(20'000);
    }
    // Still the old daemon: what follows would not meet one that starts locked.
    if (!gone) return 7;

    auto store = std::make_shared<QuietStore>(make_secret_service_credential_store());
    const auto key = store->get_secret(kCredentialService, kUserAiApiKey);
    std::fprintf(stderr, "get: %s\n", key ? "found" : key.error().text().c_str());
    cmdtest::Harness h(store);
    const auto api_key = h.call("get_api_key");
    std::fprintf(stderr, "get_api_key: %s\n", api_key ? api_key->c_str() : api_key.error().c_str());
    std::fflush(stderr);
    return 0;
}

// Run in a fresh process with a private session bus and a keyring of its own; whatever step it
// stops at, nothing it started outlives it.
void run_with_a_keyring_locked_at_start() {
    int status = 2;
    {
        PrivateSession session;
        if (session.ready()) status = keyring_locked_at_start();
    }
    std::exit(status);
}

TEST(SecretServiceStore, AKeyringLockedWhenItsDaemonStartsSaysSo) {
    if (run_quietly("for p in dbus-daemon gnome-keyring-daemon gdbus; do command -v $p; done | wc -l") != "3")
        GTEST_SKIP() << "needs dbus-daemon, gnome-keyring-daemon and gdbus";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string locked = "Couldn't access platform secure storage: the keyring is locked";
    EXPECT_EXIT(run_with_a_keyring_locked_at_start(), ::testing::ExitedWithCode(0),
                "get: " + locked + "\n"
                "get_api_key: The keyring did not answer, so the API key could not be read [(]" + locked +
                    "[)]. Unlock the keyring, then try again.\n");
}

}  // namespace
}  // namespace vantrel
