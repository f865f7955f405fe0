// A release program that reaches the test framework: one line for the object, not one for each
// header the framework opens in turn.
#include <gtest/gtest.h>
int main() { return 0; }
