#pragma once
// Native message and file-choice dialogs, modal to the main window, seen from
// the dialog commands. The platform layer provides the real ones (GTK); tests
// provide scripted answers.

#include <functional>
#include <string>
#include <vector>

#include "plugins/plugin_args.hpp"

namespace vantrel {

class Dialogs {
public:
    enum class Buttons { Ok, OkCancel, YesNo };

    virtual ~Dialogs() = default;
    // Shows a message; `answered` runs once, with true when the user accepted
    // and false when they declined or the dialog went away unanswered. Any
    // thread; `answered` may run on another one.
    virtual void show_message(const plugins::MessageDialogArgs& args, Buttons buttons,
                              std::function<void(bool accepted)> answered) = 0;
    // Lets the user choose files (a folder with `directory`, a new path with
    // `save`); `chosen` runs once, with no paths when the choice was cancelled.
    virtual void choose_files(const plugins::FileDialogArgs& args, bool save,
                              std::function<void(std::vector<std::string> paths)> chosen) = 0;
};

}  // namespace vantrel
