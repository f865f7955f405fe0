#pragma once
// Desktop notifications, seen from command bodies and background tasks. The platform layer
// provides the real one (libnotify); tests provide a recorder.

#include <expected>
#include <string>
#include <string_view>

namespace vantrel {

class Notifier {
public:
    virtual ~Notifier() = default;
    // Shows one notification; the error is the desktop's own description.
    virtual std::expected<void, std::string> notify(std::string_view title, std::string_view body) = 0;
    // The same with an icon (a name from the desktop's theme or a file path); one that cannot
    // show icons shows the notification without.
    virtual std::expected<void, std::string> notify_with_icon(std::string_view title, std::string_view body,
                                                              std::string_view icon) {
        (void)icon;
        return notify(title, body);
    }
};

}  // namespace vantrel
