// The shared OAuth callback listener on its own: starts that race for the port, and a stop that
// meets a listener busy with a slow client. The services' own journeys are in the Xero and
// QuickBooks connection tests.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ipc/events.hpp"
#include "loopback_client.hpp"
#include "oauth/callback_listener.hpp"
#include "oauth/oauth.hpp"
#include "oauth/pending_auth.hpp"

namespace vantrel::oauth {
namespace {

using testsupport::browser;

class RecordingSink final : public ipc::EventSink {
public:
    std::expected<void, std::string> emit(std::string_view event, std::string_view payload) override {
        std::lock_guard lock(mutex_);
        events_.push_back(std::string(event) + " " + std::string(payload));
        return {};
    }
    std::vector<std::string> events() const {
        std::lock_guard lock(mutex_);
        return events_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> events_;
};

bool has_code_and_state(std::string_view head) { return parse_callback_request(head).has_value(); }
std::string ok_page() { return "ok"; }
std::string failed_page(std::string_view reason) { return std::string(reason); }

constexpr CallbackSite kSite{
    .log_name = "Test",
    .service = "Test",
    .success_event = "test-success",
    .error_event = "test-error",
    .missing_params_page = "missing",
    .has_params = has_code_and_state,
    .success_page = ok_page,
    .failure_page = failed_page,
};

struct Listeners {
    std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
    ipc::AppHandle app{sink, {}, nullptr};
    CallbackSlot slot;
    std::atomic<int> redeemed = 0;
    std::mutex mutex;
    std::vector<std::thread> running;

    // Binds through the slot and serves on a thread of its own; false when the bind failed.
    bool start(int port) {
        auto bound = slot.rebind(static_cast<std::uint16_t>(port), [] {});
        if (!bound) return false;
        std::lock_guard lock(mutex);
        running.emplace_back([this, bound = std::move(*bound)]() mutable {
            const auto awaited = [](std::string_view state) { return state == "s"; };
            serve_callback(std::move(bound), kSite, std::chrono::minutes(1), app, awaited, [this](std::string_view head) {
                ++redeemed;
                return std::expected<std::string, std::string>("\"" + parse_callback_request(head)->code + "\"");
            });
        });
        return true;
    }
    // Stops the one still waiting and waits for every listener to end.
    void end() {
        slot.stop();
        for (auto& t : running) t.join();
        running.clear();
    }
    ~Listeners() { end(); }
};

TEST(OAuthCallbackListener, StartsThatRaceEachTakeThePortFromTheOneBefore) {
    const int port = testsupport::free_port();
    Listeners listeners;
    std::atomic<int> bound = 0;
    std::vector<std::thread> starts;
    for (int i = 0; i < 8; ++i)
        starts.emplace_back([&] {
            if (listeners.start(port)) ++bound;
        });
    for (auto& t : starts) t.join();
    EXPECT_EQ(bound, 8);
    // One listener is left, and it serves the redirect.
    EXPECT_EQ(browser(port, "GET /callback?code=c&state=s HTTP/1.1\r\n\r\n"),
              "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
    EXPECT_TRUE(testsupport::refused(port));
    listeners.end();
    EXPECT_EQ(listeners.redeemed, 1);
    EXPECT_EQ(listeners.sink->events(), std::vector<std::string>{"test-success \"c\""});
}

TEST(OAuthCallbackListener, AStopEndsAListenerBusyWithASlowClient) {
    const int port = testsupport::free_port();
    Listeners listeners;
    ASSERT_TRUE(listeners.start(port));
    testsupport::OpenConnection slow(port);
    slow.send("GET /callback?code=c&st");
    // Served, so the listener is reading it.
    EXPECT_TRUE(browser(port, "GET /favicon.ico HTTP/1.1\r\n\r\n").starts_with("HTTP/1.1 404 Not Found\r\n"));
    listeners.slot.stop();
    // The port is free the moment the stop returns; the slow client is let go unanswered.
    EXPECT_TRUE(testsupport::refused(port));
    EXPECT_EQ(slow.rest(), "");
    EXPECT_EQ(listeners.redeemed, 0);
    EXPECT_TRUE(listeners.sink->events().empty());
    // And a new start binds at once.
    EXPECT_TRUE(listeners.start(port));
}

// A refusal is an error and the state, with a code or not; what the owner is told names the service, and
// repeats the service's error code only when it is a plain word.
TEST(OAuthCallbackListener, RefusalsAndWhatTheOwnerIsTold) {
    const struct {
        const char* request;
        const char* error;  // nullptr: no refusal
        const char* state;
        const char* told;
    } cases[] = {
        {"GET /callback?error=access_denied&state=s HTTP/1.1", "access_denied", "s",
         "Access to Xero was denied. To connect, try again and allow access."},
        {"GET /callback?state=s&error=invalid_scope&error_description=x HTTP/1.1", "invalid_scope", "s",
         "Xero did not authorise the connection (invalid_scope). Try again."},
        {"GET /callback?error=%3Cb%3E&state=s HTTP/1.1", "<b>", "s", "Xero did not authorise the connection. Try again."},
        {"GET /callback?error=&state=s HTTP/1.1", "", "s", "Xero did not authorise the connection. Try again."},
        {"GET /callback?error=access_denied&state=s&code=c HTTP/1.1", "access_denied", "s",
         "Access to Xero was denied. To connect, try again and allow access."},
        {"GET /callback?error=access_denied HTTP/1.1", nullptr, nullptr, nullptr},
        {"GET /callback?state=s HTTP/1.1", nullptr, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        const auto refusal = parse_callback_refusal(c.request);
        ASSERT_EQ(refusal.has_value(), c.error != nullptr) << c.request;
        if (!refusal) continue;
        EXPECT_EQ(refusal->error, c.error);
        EXPECT_EQ(refusal->state, c.state);
        EXPECT_EQ(refusal_message("Xero", refusal->error), c.told) << c.request;
    }
}

// A redirect against the pending authorisation, for either service: the one with a code for the
// pending state is redeemed; the owner's refusal with that state is told as such; anything else,
// and nothing pending at all, is what the page hears instead.
TEST(OAuthCallbackListener, APendingAuthorisationIsTakenOnceWhateverTheRedirect) {
    struct Pending {
        std::string state;
        int number;
    };
    const struct {
        const char* request;
        const char* code_state;  // the state of a redirect with a code; nullptr: it has none
        const char* told;        // nullptr: redeemed
    } cases[] = {
        {"GET /callback?code=c&state=s HTTP/1.1", "s", nullptr},
        {"GET /callback?code=c&state=other HTTP/1.1", "other", "State mismatch — possible CSRF. Try again."},
        {"GET /callback?error=access_denied&state=s HTTP/1.1", nullptr,
         "Access to QuickBooks was denied. To connect, try again and allow access."},
        {"GET /callback?error=access_denied&state=other HTTP/1.1", nullptr, "State mismatch — possible CSRF. Try again."},
        // The service's error stands, whatever code comes with it.
        {"GET /callback?code=c&error=access_denied&state=s HTTP/1.1", "s",
         "Access to QuickBooks was denied. To connect, try again and allow access."},
        {"GET /callback?code=c&error=server_error&state=other HTTP/1.1", "other",
         "State mismatch — possible CSRF. Try again."},
        {"GET /callback?state=s HTTP/1.1", nullptr, "State mismatch — possible CSRF. Try again."},
    };
    for (const auto& c : cases) {
        PendingAuthorisation<Pending> auth;
        auth.replace({"s", 7});
        EXPECT_TRUE(auth.awaits("s"));
        EXPECT_FALSE(auth.awaits("other"));
        const auto code_state = c.code_state ? std::optional<std::string_view>(c.code_state) : std::nullopt;
        const auto taken = take_for_redirect(auth, c.request, code_state, "QuickBooks");
        if (c.told) EXPECT_EQ(taken.error(), c.told) << c.request;
        else EXPECT_EQ(taken.value().number, 7) << c.request;
        // Used up whatever the outcome.
        EXPECT_FALSE(auth.awaits("s")) << c.request;
        EXPECT_EQ(take_for_redirect(auth, c.request, code_state, "QuickBooks").error(),
                  "No active auth session found. Try again.");
    }
}

}  // namespace
}  // namespace vantrel::oauth
