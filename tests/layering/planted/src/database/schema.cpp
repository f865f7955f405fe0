#include "database/schema.hpp"
int schema_count() { return schema_steps() + schema_default<int>(); }
