// Inline part of the schema, up to a command body.
#include "commands/customers.hpp"
inline int schema_steps() { return customers_listed(); }
