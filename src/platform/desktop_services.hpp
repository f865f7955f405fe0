#pragma once
// The desktop's notification service (libnotify) and default handlers (GIO) behind the plain
// interfaces that command bodies and background tasks use.

#include <memory>

#include "services/notifier.hpp"
#include "services/opener.hpp"

namespace vantrel::platform {

std::shared_ptr<Notifier> make_desktop_notifier();
std::shared_ptr<Opener> make_desktop_opener();

}  // namespace vantrel::platform
