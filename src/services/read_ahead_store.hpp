#pragma once
// A credential store that reads one entry ahead, on a thread of its own, as soon as it is made: the
// page's first question at start-up (is anyone signed in?) then finds the answer waiting instead of
// a round of keyring calls behind the page's load. Everything else goes to the store it wraps.
//
// The entry read ahead answers only the first read of that entry, and only when nothing has
// written or deleted the entry through this store since the read began. The read ahead never
// asks the user: where it could not answer without asking (a locked keyring), the first read
// goes to the store as any read does, and asks there.

#include <memory>
#include <string_view>

#include "services/credential_store.hpp"

namespace vantrel {

std::shared_ptr<CredentialStore> read_ahead_credential_store(std::shared_ptr<CredentialStore> inner,
                                                             std::string_view service, std::string_view user);

}  // namespace vantrel
