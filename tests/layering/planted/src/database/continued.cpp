// Up to a command body on a continued line.
# \
include "commands/customers.hpp"
int continued() { return customers_listed(); }
