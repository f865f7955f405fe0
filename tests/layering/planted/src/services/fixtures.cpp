// A service that borrows a test's stand-in.
#include "../../tests/support/fake_store.hpp"
int fixtures() { return fake_rows(); }
