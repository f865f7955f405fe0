// The store knowing of one integration.
#include "xero/sync.hpp"
