#include "permissions.hpp"
#include "command_table.hpp"
