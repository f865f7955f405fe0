#pragma once
// Dorro's two built-in system prompts: Markdown with CR LF line ends, spoken to the model.

#include <string>

namespace vantrel::local_model {

// Mode "help": the ongoing help assistant. Holds no configuration markers.
const std::string& dorro_help_prompt();
// Mode "onboarding": the setup conversation, with the markers the page strips before display.
const std::string& dorro_onboarding_prompt();

}  // namespace vantrel::local_model
