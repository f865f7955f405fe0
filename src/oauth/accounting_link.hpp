#pragma once
// An accounting service's link as it stands on this machine: its token row, the business row's
// link columns and the credential-store entries that belong to it. One service is linked at a
// time, so storing one link removes the other's, and both services store theirs through this one
// step, told only what differs.

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "oauth/token_seal.hpp"
#include "services/credential_store.hpp"

namespace vantrel {
class Clock;
class DatabaseConnection;
}  // namespace vantrel

namespace vantrel::oauth {

// Where a service's link lives. Every name is one of our own tables or columns, never outside text.
struct LinkLayout {
    std::string_view token_table;
    // The remote id, a second detail of the link (may be NULL), and the connection time, in this order.
    std::array<std::string_view, 3> business_columns;
    // Entries of kCredentialService that belong to the link, stored with it and removed with it.
    std::span<const std::string_view> credential_users;
};

inline constexpr std::array<std::string_view, 2> kQboLinkCredentials{kUserQboClientId, kUserQboClientSecret};

inline constexpr LinkLayout kXeroLink{
    "xero_tokens", {"xero_tenant_id", "xero_organization_id", "xero_connected_at"}, {}};
inline constexpr LinkLayout kQboLink{
    "quickbooks_tokens", {"qb_realm_id", "qb_company_name", "qb_connected_at"}, kQboLinkCredentials};

// The token answer a link is stored from.
struct LinkTokens {
    std::string_view access_token;
    std::string_view refresh_token;
    std::string_view token_type;
    std::int64_t expires_in = 0;
};

template <class Answer>
LinkTokens link_tokens(const Answer& answer) {
    return {answer.access_token, answer.refresh_token, answer.token_type, answer.expires_in};
}

// One link to store.
struct NewLink {
    LinkTokens tokens;
    std::string_view scope;  // the scope we asked for, stored with the token row
    // Columns of the token row besides the ones every service has, written after `business_id`.
    std::vector<std::pair<std::string_view, std::string>> token_columns;
    std::string remote_id;              // first business column
    std::optional<std::string> detail;  // second business column
    // The values of `LinkLayout::credential_users`, in that order.
    std::vector<std::string> credentials;
};

// Stores `link` as `layout` says, replacing the business's earlier row, and removes every token
// row and link column of `replaced`, all in one transaction: a failure leaves both services'
// links as they were. The tokens are sealed with `key` before the lock is taken. Once the
// transaction stands, the credential entries of `replaced` go and those of `layout` are written;
// a failure there is not one of the link (it costs a later re-entry at most).
std::expected<void, std::string> store_link(DatabaseConnection& db, CredentialStore& keychain, const Clock& clock,
                                            const LinkLayout& layout, const LinkLayout& replaced, const TokenKey& key,
                                            const NewLink& link);

}  // namespace vantrel::oauth
