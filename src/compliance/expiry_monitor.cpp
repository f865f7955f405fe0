/*
 * Refreshes the stored statuses, emits the dashboard figures and then derives one notice from the
 * refreshed list. The spawned form makes the same run on a worker after sleeping there, so the
 * thread that starts it is not held up.
 */
#include "compliance/expiry_monitor.hpp"

#include <thread>
#include <utility>

#include "compliance/expiry.hpp"
#include "database/connection.hpp"
#include "ipc/events.hpp"
#include "ipc/record.hpp"
#include "ipc/state.hpp"
#include "services/clock.hpp"
#include "services/notifier.hpp"

namespace vantrel {

void compliance_expiry_monitor(const ipc::StateRegistry& states, const ipc::AppHandle& app) {
    auto* db = states.get<DatabaseConnection>();
    if (!db) return;
    // Declared at function level because the clock pointer may refer to it until the run ends.
    const SystemClock system_clock;
    const Clock* clock = states.get<Clock>();
    if (!clock) clock = &system_clock;

    // Comes before the figures, which count the stored statuses that this call updates.
    auto expiring = check_expiring_compliance_documents(*db, *clock);
    if (!expiring) return;

    if (auto stats = get_compliance_dashboard_stats(*db)) {
        std::string payload;
        ipc::write_json(payload, *stats);
        (void)app.emit("wardel-stats-updated", payload);
    }

    // From the refreshed list, not the figures: another command may have run in between.
    int expired = 0, very_soon = 0;
    // Documents that are merely "expiring_soon" are in the list but raise neither count, so they
    // alone cause no notification.
    for (const auto& doc : *expiring) {
        if (doc.status == "expired") ++expired;
        else if (doc.status == "expiring_very_soon") ++very_soon;
    }
    if (auto notice = expiry_notice(expired, very_soon))
        if (auto* notifier = states.get<Notifier>()) (void)notifier->notify(notice->title, notice->body);
}

void spawn_compliance_expiry_monitor(std::shared_ptr<const ipc::StateRegistry> states, const ipc::AppHandle& app,
                                     std::chrono::milliseconds delay) {
    // The task shares ownership of the registry but holds the application only by reference.
    app.spawn([states = std::move(states), &app, delay] {
        std::this_thread::sleep_for(delay);
        compliance_expiry_monitor(*states, app);
    });
}

}  // namespace vantrel
