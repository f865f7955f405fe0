#include "../commands/customers.hpp"
// Up to a command body on the first line of a file that starts with a byte-order mark.
int marked() { return customers_listed(); }
