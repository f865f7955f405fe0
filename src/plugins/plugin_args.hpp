#pragma once
// The arguments of the dialog, opener and notification plug-in commands, as
// the page sends them, decoded without any display.

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/dialogs.hpp"

namespace vantrel::plugins {

// "Not allowed to open url {}" unless the opener's scope (mailto:, tel:,
// http://, https://) admits `url`.
std::expected<void, std::string> opener_check(std::string_view url);

struct OpenUrlArgs {
    std::string url;
};
std::expected<OpenUrlArgs, std::string> parse_open_url_args(std::string_view args_json);

// reveal_item_in_dir: `path` or `paths`.
std::expected<std::vector<std::string>, std::string> parse_reveal_args(std::string_view args_json);

// What a dialog shows, as the desktop's dialogs take it (services/dialogs.hpp).
using vantrel::FileDialogArgs;
using vantrel::FileFilter;
using vantrel::MessageDialogArgs;
using vantrel::MessageKind;

std::expected<MessageDialogArgs, std::string> parse_message_dialog_args(std::string_view command,
                                                                        std::string_view args_json);

std::expected<FileDialogArgs, std::string> parse_file_dialog_args(std::string_view command,
                                                                  std::string_view args_json);

// save_file: the save dialog's options, whose `defaultPath` is the proposed file name alone (the
// folder is the user's to choose), and the text to write where the user saves it.
struct SaveFileArgs {
    FileDialogArgs dialog;
    std::string contents;
};
inline constexpr std::size_t kMaxSavedFileBytes = 64u * 1024 * 1024;
std::expected<SaveFileArgs, std::string> parse_save_file_args(std::string_view args_json);

// The file chooser's answer for the page: null, a path, or (multiple) a list.
std::string file_dialog_result_json(const std::vector<std::string>& paths, bool multiple);

struct NotificationArgs {
    std::string title;
    std::optional<std::string> body;
    std::optional<std::string> icon;
};
std::expected<NotificationArgs, std::string> parse_notification_args(std::string_view command,
                                                                     std::string_view args_json);

// batch: {"notifications": [options, ...]}.
std::expected<std::vector<NotificationArgs>, std::string> parse_notification_batch_args(std::string_view args_json);

}  // namespace vantrel::plugins
