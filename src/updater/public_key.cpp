#include "updater/feed.hpp"
#include "updater/signature.hpp"

namespace vantrel::updater {

// The key that update packages must be signed with: the whole key file,
// base64, fixed when the program is built (VANTREL_UPDATER_PUBKEY_FILE).
std::string_view configured_public_key() { return VANTREL_UPDATER_PUBKEY; }

bool test_feed_allowed() {
#ifdef VANTREL_UPDATER_TEST_FEED
    return true;
#else
    return false;
#endif
}

}  // namespace vantrel::updater
