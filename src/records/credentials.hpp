#pragma once
// Records of the secrets kept in the credential store, as the page sees them.

#include <optional>
#include <string>

#include "ipc/record.hpp"

namespace vantrel {

// Which AI provider key is configured, from the two settings rows: never the key itself.
struct ApiKeyStatus {
    bool configured = false;
    std::optional<std::string> provider;
    std::optional<std::string> masked_key;
};
VANTREL_RECORD(ApiKeyStatus, VANTREL_FIELD(configured), VANTREL_FIELD(provider), VANTREL_FIELD(masked_key));

// The hosted sign-in's token pair; this JSON form is also what the credential store holds.
struct AuthTokens {
    std::string access_token;
    std::string refresh_token;
};
VANTREL_RECORD(AuthTokens, VANTREL_FIELD(access_token), VANTREL_FIELD(refresh_token));

}  // namespace vantrel
