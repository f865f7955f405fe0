#pragma once
// Every event the back end sends to the page, each with the type of its
// payload. Senders use these names; the page's listeners are typed from the
// same list (see command_manifest.hpp).

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "ipc/shape.hpp"
#include "records/compliance.hpp"
#include "records/connections.hpp"

namespace vantrel {

// Progress of installing the local model runtime.
struct InstallProgress {
    std::string status;
    std::optional<std::int64_t> completed;
    std::optional<std::int64_t> total;
};
VANTREL_RECORD(InstallProgress, VANTREL_FIELD(status), VANTREL_FIELD(completed), VANTREL_FIELD(total));

// Progress of a model download, one per line the local model server sends.
struct PullProgress {
    std::string status;
    std::optional<std::uint64_t> completed;
    std::optional<std::uint64_t> total;
};
VANTREL_RECORD(PullProgress, VANTREL_FIELD(status), VANTREL_FIELD(completed), VANTREL_FIELD(total));

// A desktop file dropped on the window: its local path, where it landed, in page pixels, and
// the address under the page's own origin from which the page may read its bytes (until the
// next drop).
struct DroppedFile {
    std::string path;
    std::int64_t x = 0;
    std::int64_t y = 0;
    std::string url;
};
VANTREL_RECORD(DroppedFile, VANTREL_FIELD(path), VANTREL_FIELD(x), VANTREL_FIELD(y), VANTREL_FIELD(url));

}  // namespace vantrel

namespace vantrel::events {

inline constexpr std::string_view kDeepLinkReceived = "deep-link-received";
inline constexpr std::string_view kWindowFileDropped = "window-file-dropped";
inline constexpr std::string_view kXeroAuthSuccess = "xero-auth-success";
inline constexpr std::string_view kXeroAuthError = "xero-auth-error";
inline constexpr std::string_view kQboAuthSuccess = "qbo-auth-success";
inline constexpr std::string_view kQboAuthError = "qbo-auth-error";
inline constexpr std::string_view kKavelStream = "kavel-stream";
inline constexpr std::string_view kKavelStreamDone = "kavel-stream-done";
inline constexpr std::string_view kKavelStreamError = "kavel-stream-error";
// The knowledge packs that went with the question, by name, before its answer.
inline constexpr std::string_view kKavelStreamPacks = "kavel-stream-packs";
inline constexpr std::string_view kOllamaInstallProgress = "ollama-install-progress";
inline constexpr std::string_view kOllamaInstallDone = "ollama-install-done";
inline constexpr std::string_view kOllamaPullProgress = "ollama-pull-progress";
inline constexpr std::string_view kOllamaPullDone = "ollama-pull-done";
inline constexpr std::string_view kOllamaPullError = "ollama-pull-error";
inline constexpr std::string_view kDorroDownloadProgress = "dorro-download-progress";
inline constexpr std::string_view kDorroDownloadComplete = "dorro-download-complete";
inline constexpr std::string_view kWardelStatsUpdated = "wardel-stats-updated";

struct EventDecl {
    std::string_view name;
    std::string (*payload)(ipc::TypeCatalog&);
};

template <class Payload>
constexpr EventDecl event(std::string_view name) {
    return {name, [](ipc::TypeCatalog& catalog) { return ipc::type_of<Payload>(catalog); }};
}

// The events, each once.
std::span<const EventDecl> event_table();

}  // namespace vantrel::events
