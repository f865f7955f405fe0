// The bridge asks the grant table, which is built from every command.
#include "ipc/page_bridge.hpp"
#include "permissions.hpp"
