// Up to a command body, spelled as a library header.
#include <commands/true_cost.hpp>
