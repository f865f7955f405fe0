// A subsystem that reaches up into a command body.
#include "commands/true_cost.hpp"
