#pragma once
// The desktop interface borrowing the plug-in's argument types.
#include "plugins/plugin_args.hpp"
