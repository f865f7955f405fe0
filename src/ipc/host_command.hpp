#pragma once
// A host command the page calls, declared once where the host code that serves it and the
// command table both see it: its full name, the page's argument object (a record whose keys are
// those the page passes; void for none) and its reply. The table's entry types the page's call
// from it and the host binds its body to the same declaration. The host reads its arguments
// itself, so the record says what the page may rely on; it is not a decoder.

#include <cstdint>
#include <string>
#include <string_view>

#include "ipc/record.hpp"

namespace vantrel::ipc {

template <class Args, class Reply>
struct HostCommand {
    std::string_view name;
};

// The event commands, served by the page bridge itself.
struct ListenTarget {
    std::string kind;  // "Any"
};

struct EventListenArgs {
    std::string event;
    ListenTarget target;
    std::uint32_t handler;  // the page's registered callback
};

struct EventUnlistenArgs {
    std::string event;
    std::uint32_t event_id;
};

}  // namespace vantrel::ipc

template <>
struct vantrel::ipc::RecordDecl<vantrel::ipc::ListenTarget> {
    using R = ListenTarget;
    static constexpr auto value = record<R>("ListenTarget", field("kind", &R::kind));
};
template <>
struct vantrel::ipc::RecordDecl<vantrel::ipc::EventListenArgs> {
    using R = EventListenArgs;
    static constexpr auto value = record<R>("EventListenArgs", field("event", &R::event),
                                            field("target", &R::target), field("handler", &R::handler));
};
template <>
struct vantrel::ipc::RecordDecl<vantrel::ipc::EventUnlistenArgs> {
    using R = EventUnlistenArgs;
    static constexpr auto value =
        record<R>("EventUnlistenArgs", field("event", &R::event), field("eventId", &R::event_id));
};

namespace vantrel::ipc::host {

// Answers the listener's id.
inline constexpr HostCommand<EventListenArgs, std::uint32_t> event_listen{"plugin:event|listen"};
inline constexpr HostCommand<EventUnlistenArgs, void> event_unlisten{"plugin:event|unlisten"};

}  // namespace vantrel::ipc::host
