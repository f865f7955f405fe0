#pragma once
// The expiry check that runs once per start: brings the stored statuses up to date, sends the page
// the figures (`wardel-stats-updated`) and shows at most one desktop notification.

#include <chrono>
#include <memory>

namespace vantrel {

namespace ipc {
class AppHandle;
class StateRegistry;
}  // namespace ipc

inline constexpr std::chrono::milliseconds kComplianceMonitorDelay{3000};

// One run, on the calling thread. Uses the registered DatabaseConnection (none: nothing happens),
// Clock (the system clock when none) and Notifier (none: no notification). A failed refresh ends
// it silently; a failed count only drops the event; failures to send or show are dropped.
void compliance_expiry_monitor(const ipc::StateRegistry& states, const ipc::AppHandle& app);

// Runs the monitor once on the application's workers after `delay`; nobody waits for it. `app`
// must outlive the run.
void spawn_compliance_expiry_monitor(std::shared_ptr<const ipc::StateRegistry> states, const ipc::AppHandle& app,
                                     std::chrono::milliseconds delay = kComplianceMonitorDelay);

}  // namespace vantrel
