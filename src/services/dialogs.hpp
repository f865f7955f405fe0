#pragma once
// Native message and file-choice dialogs, modal to the main window, seen from
// the dialog commands. The platform layer provides the real ones (GTK); tests
// provide scripted answers.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vantrel {

enum class MessageKind { Info, Warning, Error };

struct MessageDialogArgs {
    std::string message;
    std::optional<std::string> title;
    MessageKind kind = MessageKind::Info;
    std::optional<std::string> ok_label;
    std::optional<std::string> cancel_label;
};

struct FileFilter {
    std::string name;
    std::vector<std::string> extensions;
};

struct FileDialogArgs {
    std::optional<std::string> title;
    std::optional<std::string> default_path;
    std::vector<FileFilter> filters;
    bool multiple = false;
    bool directory = false;
};

class Dialogs {
public:
    enum class Buttons { Ok, OkCancel, YesNo };

    virtual ~Dialogs() = default;
    // Shows a message; `answered` runs once, with true when the user accepted
    // and false when they declined or the dialog went away unanswered. Any
    // thread; `answered` may run on another one.
    virtual void show_message(const MessageDialogArgs& args, Buttons buttons,
                              std::function<void(bool accepted)> answered) = 0;
    // Lets the user choose files (a folder with `directory`, a new path with
    // `save`); `chosen` runs once, with no paths when the choice was cancelled.
    virtual void choose_files(const FileDialogArgs& args, bool save,
                              std::function<void(std::vector<std::string> paths)> chosen) = 0;
};

}  // namespace vantrel
