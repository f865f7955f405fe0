#pragma once
// The hosted sign-in's token pair, kept in the credential store (user `supabase_tokens` of service
// "com.morvelin.vantrel") as the JSON text of AuthTokens, so the user stays signed in across
// restarts. Nothing here looks inside the tokens or talks to the service.

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "records/credentials.hpp"
#include "error.hpp"

namespace vantrel {

class CredentialStore;

Result<void> store_auth_tokens(std::string access_token, std::string refresh_token,
                               CredentialStore& store);

// The stored pair, or nothing when none is stored.
Result<std::optional<AuthTokens>> get_auth_tokens(CredentialStore& store);

// Removing a pair that is not there is no failure.
Result<void> delete_auth_tokens(CredentialStore& store);

// Reads the stored JSON text: an object holding both keys once each (other keys ignored), or an
// array of exactly two strings, access token first; white space around it, nothing else after
// it. The failure text names a missing or repeated field, or the position of the fault, and
// never quotes the stored text.
std::expected<AuthTokens, std::string> parse_auth_tokens(std::string_view text);

}  // namespace vantrel
