#pragma once
// The opener, dialog and notification commands of the page. Their bodies speak
// to the desktop only through the service interfaces, so they run and are
// tested without a display.

#include <memory>

#include "ipc/page_bridge.hpp"
#include "services/dialogs.hpp"
#include "services/notifier.hpp"
#include "services/opener.hpp"

namespace vantrel::plugins {

void add_opener_plugin(ipc::IpcBridge& bridge, std::shared_ptr<Opener> opener);
void add_dialog_plugin(ipc::IpcBridge& bridge, std::shared_ptr<Dialogs> dialogs);
void add_notification_plugin(ipc::IpcBridge& bridge, std::shared_ptr<Notifier> notifier);

// Scripts that run in the page before its own code, in plug-in order.
extern const char* const kOpenerPageScript;
extern const char* const kDialogPageScript;
extern const char* const kNotificationPageScript;

}  // namespace vantrel::plugins
