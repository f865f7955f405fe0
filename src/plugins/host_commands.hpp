#pragma once
// The plug-in commands the page calls, each declared once with the argument object the page
// passes and the reply it gets back. The command table's entries are typed from these, and the
// plug-ins (here and in the window) bind their bodies to the same declarations. The bodies read
// their arguments themselves (plugin_args.hpp), so these records say what the page may rely on.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "ipc/host_command.hpp"
#include "plugins/plugin_args.hpp"
#include "services/dialogs.hpp"
#include "updater/manifest.hpp"

namespace vantrel::plugins {

// ask, confirm and message.
struct MessageDialogOptions {
    std::string message;
    std::optional<std::string> title;
    std::optional<std::string> kind;  // "info", "warning" or "error"
    std::optional<std::string> ok_button_label;
    std::optional<std::string> cancel_button_label;
};

struct FileDialogOptions {
    std::optional<std::string> title;
    std::optional<std::string> default_path;
    std::optional<std::vector<FileFilter>> filters;
    std::optional<bool> multiple;
    std::optional<bool> directory;
};

struct FileDialogRequest {
    std::optional<FileDialogOptions> options;
};

// `defaultPath` is a file name alone: the folder is the user's to choose.
struct SaveFileOptions {
    std::optional<std::string> default_path;
    std::optional<std::vector<FileFilter>> filters;
};

struct SaveFileRequest {
    SaveFileOptions options;
    std::string contents;
};

struct UpdateInstallArgs {
    std::string on_event;  // the page's channel for download progress
    std::uint32_t rid;     // the offered update, as the check answered it
};

}  // namespace vantrel::plugins

template <>
struct vantrel::ipc::RecordDecl<vantrel::plugins::OpenUrlArgs> {
    using R = plugins::OpenUrlArgs;
    static constexpr auto value = record<R>("OpenUrlArgs", field("url", &R::url));
};
template <>
struct vantrel::ipc::RecordDecl<vantrel::plugins::MessageDialogOptions> {
    using R = plugins::MessageDialogOptions;
    static constexpr auto value =
        record<R>("MessageDialogOptions", field("message", &R::message), field("title", &R::title),
                  field("kind", &R::kind), field("okButtonLabel", &R::ok_button_label),
                  field("cancelButtonLabel", &R::cancel_button_label));
};
template <>
struct vantrel::ipc::RecordDecl<vantrel::FileFilter> {
    using R = FileFilter;
    static constexpr auto value = record<R>("FileFilter", field("name", &R::name), field("extensions", &R::extensions));
};
template <>
struct vantrel::ipc::RecordDecl<vantrel::plugins::FileDialogOptions> {
    using R = plugins::FileDialogOptions;
    static constexpr auto value =
        record<R>("FileDialogOptions", field("title", &R::title), field("defaultPath", &R::default_path),
                  field("filters", &R::filters), field("multiple", &R::multiple), field("directory", &R::directory));
};
template <>
struct vantrel::ipc::RecordDecl<vantrel::plugins::FileDialogRequest> {
    using R = plugins::FileDialogRequest;
    static constexpr auto value = record<R>("FileDialogRequest", field("options", &R::options));
};
template <>
struct vantrel::ipc::RecordDecl<vantrel::plugins::SaveFileOptions> {
    using R = plugins::SaveFileOptions;
    static constexpr auto value =
        record<R>("SaveFileOptions", field("defaultPath", &R::default_path), field("filters", &R::filters));
};
template <>
struct vantrel::ipc::RecordDecl<vantrel::plugins::SaveFileRequest> {
    using R = plugins::SaveFileRequest;
    static constexpr auto value =
        record<R>("SaveFileRequest", field("options", &R::options), field("contents", &R::contents));
};
template <>
struct vantrel::ipc::RecordDecl<vantrel::plugins::UpdateInstallArgs> {
    using R = plugins::UpdateInstallArgs;
    static constexpr auto value =
        record<R>("UpdateInstallArgs", field("onEvent", &R::on_event), field("rid", &R::rid));
};

namespace vantrel::plugins::host {

using ipc::HostCommand;

inline constexpr HostCommand<OpenUrlArgs, void> opener_open_url{"plugin:opener|open_url"};

// confirm answers the user's choice; message answers once the dialog is closed.
inline constexpr HostCommand<MessageDialogOptions, bool> dialog_confirm{"plugin:dialog|confirm"};
inline constexpr HostCommand<MessageDialogOptions, void> dialog_message{"plugin:dialog|message"};
// The chosen path, the chosen paths with `multiple`, or null when the user cancelled.
inline constexpr HostCommand<FileDialogRequest, std::optional<std::variant<std::string, std::vector<std::string>>>>
    dialog_open{"plugin:dialog|open"};
// Writes `contents` where the user chose; the path, or null when the user cancelled.
inline constexpr HostCommand<SaveFileRequest, std::optional<std::string>> dialog_save_file{"plugin:dialog|save_file"};

// null when no newer version is offered.
inline constexpr HostCommand<void, std::optional<updater::OfferedUpdate>> updater_check{"plugin:updater|check"};
inline constexpr HostCommand<UpdateInstallArgs, void> updater_download_and_install{
    "plugin:updater|download_and_install"};
inline constexpr HostCommand<void, void> process_restart{"plugin:process|restart"};

}  // namespace vantrel::plugins::host
