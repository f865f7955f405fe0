#include "plugins/plugin_args.hpp"
#include "services/dialogs.hpp"
