// A service that borrows the test framework's assertions.
#include <gtest/gtest.h>
int framework() { return 3; }
