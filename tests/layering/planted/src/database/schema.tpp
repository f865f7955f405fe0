// Template part of the schema, up to the records above it.
#include "records/business.hpp"
template <typename T> T schema_default() { return T{}; }
