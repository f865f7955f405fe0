// The headless host; its fixed-clock build keeps secrets in the tests' memory store.
#ifdef VANTREL_TEST_CLOCK
#include "credential_test_support.hpp"
#endif
int main() {
#ifdef VANTREL_TEST_CLOCK
    return memory_secrets();
#else
    return 0;
#endif
}
