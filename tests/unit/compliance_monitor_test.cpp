// The start-up expiry check: what it sends the page and which one notification it shows.

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "commands/wardel.hpp"
#include "compliance/expiry_monitor.hpp"
#include "database/open.hpp"
#include "ipc/events.hpp"
#include "ipc/state.hpp"
#include "services/clock.hpp"
#include "services/notifier.hpp"

namespace vantrel {
namespace {

using namespace std::chrono;

// Runs the start-up expiry check against an in-memory database, with a clock fixed at noon on 1
// March 2025 and recorders in place of the page and the desktop notifier. A test builds a fresh
// Monitor, inserts documents, runs the check and compares what was recorded. The recorders lock
// and signal because one test spawns the check; the others read the vectors directly once the call
// has returned. The last test calls the wording function alone, without a database.
struct Shown {
    std::string title, body;
    bool operator==(const Shown&) const = default;
};

class RecordingNotifier final : public Notifier {
public:
    // The attempt is recorded before the failure is returned, so a refused notification still
    // counts as one entry in shown.
    std::expected<void, std::string> notify(std::string_view title, std::string_view body) override {
        std::lock_guard lock(mutex);
        shown.push_back({std::string(title), std::string(body)});
        seen.notify_all();
        if (fail) return std::unexpected(std::string("no notification service"));
        return {};
    }
    std::mutex mutex;
    std::condition_variable seen;
    std::vector<Shown> shown;
    bool fail = false;
};

class RecordingEvents final : public ipc::EventSink {
public:
    std::expected<void, std::string> emit(std::string_view event, std::string_view payload) override {
        std::lock_guard lock(mutex);
        events.emplace_back(event, payload);
        seen.notify_all();
        return {};
    }
    std::mutex mutex;
    std::condition_variable seen;
    std::vector<std::pair<std::string, std::string>> events;
};

// Members are initialised in declaration order before the constructor body runs, so states and
// notifier already exist when the body registers them, and app must stay below events, whose
// pointer it takes.
struct Monitor {
    Monitor() {
        auto opened = open_database_connection(":memory:");
        if (!opened) throw std::runtime_error(opened.error().chain());
        db = std::make_shared<DatabaseConnection>(std::move(*opened));
        states->manage(db);
        // Clock and Notifier are named explicitly so that the registration uses the interface;
        // deduced from the argument, the type would be FixedClock or RecordingNotifier.
        states->manage<Clock>(std::make_shared<FixedClock>(sys_days{year{2025} / 3 / 1} + hours(12)));
        states->manage<Notifier>(notifier);
        exec("INSERT INTO business (id, name, created_at, updated_at) VALUES ('b', 'Cafe', 'x', 'x')");
    }
    void exec(const std::string& sql) {
        auto guard = db->lock();
        if (auto r = (*guard)->execute_batch(sql); !r) throw std::runtime_error(r.error().text());
    }
    // Documents with these expiry dates, all stored as "valid" so that the refresh has work to do.
    void documents(const std::vector<std::string>& expiries) {
        // Ids run d0, d1 and so on and restart with each call, so call this at most once per
        // Monitor.
        int n = 0;
        for (const auto& e : expiries)
            exec("INSERT INTO compliance_documents (id, user_id, name, category, expiry_date, status) VALUES ('d" +
                 std::to_string(n++) + "', 'b', 'n', 'c', '" + e + "', 'valid')");
    }
    void run() { compliance_expiry_monitor(*states, app); }

    std::shared_ptr<DatabaseConnection> db;
    std::shared_ptr<ipc::StateRegistry> states = std::make_shared<ipc::StateRegistry>();
    std::shared_ptr<RecordingNotifier> notifier = std::make_shared<RecordingNotifier>();
    std::shared_ptr<RecordingEvents> events = std::make_shared<RecordingEvents>();
    ipc::AppHandle app{events, {}, nullptr};
};

// Counted from the pinned 1 March 2025, these dates lie 28 days back, then 14, 61 and 306 days
// ahead.
constexpr const char* kExpired = "2025-02-01";
constexpr const char* kVerySoon = "2025-03-15";
constexpr const char* kSoon = "2025-05-01";
constexpr const char* kValid = "2026-01-01";

TEST(ComplianceMonitor, OneEventAndAtMostOneNotification) {
    struct Case {
        std::vector<std::string> expiries;
        std::string payload;
        std::optional<Shown> shown;
    };
    // The score is the percentage of documents in none of the three warning groups: 1 of 4 gives
    // 25.0, 1 of 3 gives 33.3, and an empty table gives 100.0. Expired documents win over those
    // expiring very soon, so one expired and two very soon yield just the expired notice.
    // Documents counted as expiring_soon appear in the payload but cause no notice.
    const std::vector<Case> cases = {
        {{},
         R"({"total_documents":0,"expiring_soon":0,"expiring_very_soon":0,"expired":0,"compliance_score":100.0})",
         std::nullopt},
        {{kExpired, kVerySoon, kVerySoon},
         R"({"total_documents":3,"expiring_soon":0,"expiring_very_soon":2,"expired":1,"compliance_score":0.0})",
         Shown{"Wardel - Expired Documents", "1 document has expired and needs immediate attention"}},
        {{kExpired, kExpired, kExpired, kValid},
         R"({"total_documents":4,"expiring_soon":0,"expiring_very_soon":0,"expired":3,"compliance_score":25.0})",
         Shown{"Wardel - Expired Documents", "3 documents have expired and need immediate attention"}},
        {{kVerySoon, kSoon, kSoon, kSoon, kSoon},
         R"({"total_documents":5,"expiring_soon":4,"expiring_very_soon":1,"expired":0,"compliance_score":0.0})",
         Shown{"Wardel - Expiring Soon", "1 document is expiring within 30 days"}},
        {{kVerySoon, kVerySoon, kValid},
         R"({"total_documents":3,"expiring_soon":0,"expiring_very_soon":2,"expired":0,"compliance_score":33.3})",
         Shown{"Wardel - Expiring Soon", "2 documents are expiring within 30 days"}},
        {{kSoon, kValid},
         R"({"total_documents":2,"expiring_soon":1,"expiring_very_soon":0,"expired":0,"compliance_score":50.0})",
         std::nullopt},
    };
    for (const auto& c : cases) {
        Monitor m;
        m.documents(c.expiries);
        m.run();
        ASSERT_EQ(m.events->events.size(), 1u);
        EXPECT_EQ(m.events->events[0].first, "wardel-stats-updated");
        // Compared as text, so key order and number format, such as 100.0 rather than 100, are
        // part of the check.
        EXPECT_EQ(m.events->events[0].second, c.payload);
        std::vector<Shown> expected;
        if (c.shown) expected.push_back(*c.shown);
        EXPECT_EQ(m.notifier->shown, expected) << c.payload;
    }
}

TEST(ComplianceMonitor, FailuresAreQuiet) {
    {  // The refresh fails: neither event nor notification.
        Monitor m;
        // Stored as valid but already expired, so the refresh has to update this row and runs into
        // the trigger below.
        m.documents({kExpired});
        m.exec("CREATE TRIGGER refuse BEFORE UPDATE ON compliance_documents BEGIN SELECT RAISE(ABORT, 'no'); END");
        m.run();
        EXPECT_TRUE(m.events->events.empty());
        EXPECT_TRUE(m.notifier->shown.empty());
    }
    {  // A notification service that fails changes nothing else.
        Monitor m;
        m.documents({kExpired});
        m.notifier->fail = true;
        m.run();
        EXPECT_EQ(m.events->events.size(), 1u);
        EXPECT_EQ(m.notifier->shown.size(), 1u);
    }
    {  // Nothing registered: nothing happens.
        RecordingEvents events;
        ipc::StateRegistry empty;
        // The empty deleter lets the handle point at the stack object without owning it; events is
        // declared first and outlives the handle.
        compliance_expiry_monitor(empty, ipc::AppHandle{std::shared_ptr<ipc::EventSink>(&events, [](auto*) {}), {}, nullptr});
        EXPECT_TRUE(events.events.empty());
    }
}

TEST(ComplianceMonitor, SpawnedRunReportsOnItsOwn) {
    Monitor m;
    m.documents({kVerySoon});
    spawn_compliance_expiry_monitor(m.states, m.app, milliseconds(0));
    // The notification is the run's last step.
    std::unique_lock lock(m.notifier->mutex);
    // The predicate covers a notification that arrived before the wait began, and the sixty
    // seconds merely bound a run that never reports. On return the lock is held again, as reading
    // shown requires.
    ASSERT_TRUE(m.notifier->seen.wait_for(lock, seconds(60), [&] { return !m.notifier->shown.empty(); }));
    EXPECT_EQ(m.notifier->shown[0].title, "Wardel - Expiring Soon");
    // Taken while the notifier's lock is held; this cannot deadlock, as each recorder method takes
    // just its own mutex.
    std::lock_guard events_lock(m.events->mutex);
    ASSERT_EQ(m.events->events.size(), 1u);
    EXPECT_EQ(m.events->events[0].first, "wardel-stats-updated");
}

TEST(ComplianceMonitor, NoticeWording) {
    struct Case {
        int expired, very_soon;
        std::optional<std::pair<std::string, std::string>> notice;
    };
    // The expired count decides first: with 2 expired and 5 very soon, the text speaks of the 2
    // and drops the 5. A count of 1 changes both the noun and the verbs.
    const std::vector<Case> cases = {
        {0, 0, std::nullopt},
        {1, 0, {{"Wardel - Expired Documents", "1 document has expired and needs immediate attention"}}},
        {2, 5, {{"Wardel - Expired Documents", "2 documents have expired and need immediate attention"}}},
        {0, 1, {{"Wardel - Expiring Soon", "1 document is expiring within 30 days"}}},
        {0, 12, {{"Wardel - Expiring Soon", "12 documents are expiring within 30 days"}}},
    };
    for (const auto& c : cases) {
        const auto notice = expiry_notice(c.expired, c.very_soon);
        ASSERT_EQ(notice.has_value(), c.notice.has_value());
        if (notice) {
            EXPECT_EQ(notice->title, c.notice->first);
            EXPECT_EQ(notice->body, c.notice->second);
        }
    }
}

}  // namespace
}  // namespace vantrel
