// Up to a command body by a path relative to this file.
#include "../commands/true_cost.hpp"
