#include "event_table.hpp"

#include <array>
#include <vector>

namespace vantrel::events {
namespace {

using Null = std::monostate;
using Text = std::string;

// Payloads built ad hoc by their senders (not from a record) are left open.
const std::array kEvents = {
    event<Text>(kDeepLinkReceived),  // the opened URL
    event<XeroConnectionInfo>(kXeroAuthSuccess),
    event<Text>(kXeroAuthError),  // the failure's message
    event<QboConnectionInfo>(kQboAuthSuccess),
    event<Text>(kQboAuthError),
    event<Text>(kKavelStream),  // one piece of the streamed answer
    event<Null>(kKavelStreamDone),
    event<Text>(kKavelStreamError),
    event<std::vector<Text>>(kKavelStreamPacks),  // the packs' names, in prompt order
    event<InstallProgress>(kOllamaInstallProgress),
    event<Null>(kOllamaInstallDone),
    event<PullProgress>(kOllamaPullProgress),
    event<Null>(kOllamaPullDone),
    event<Text>(kOllamaPullError),
    event<PullProgress>(kDorroDownloadProgress),
    event<Null>(kDorroDownloadComplete),
    event<ComplianceDashboardStats>(kWardelStatsUpdated),
    event<DroppedFile>(kWindowFileDropped),
};

}  // namespace

std::span<const EventDecl> event_table() { return kEvents; }

}  // namespace vantrel::events
