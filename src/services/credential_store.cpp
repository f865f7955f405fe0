#include "services/credential_store.hpp"

#include <fmt/format.h>

namespace vantrel {

CredentialError CredentialError::no_entry() {
    return {CredentialErrorKind::NoEntry, "No matching entry found in secure storage"};
}

CredentialError CredentialError::platform_failure(std::string_view cause) {
    return {CredentialErrorKind::PlatformFailure, fmt::format("Platform secure storage failure: {}", cause)};
}

CredentialError CredentialError::no_storage_access(std::string_view cause) {
    return {CredentialErrorKind::NoStorageAccess, fmt::format("Couldn't access platform secure storage: {}", cause)};
}

CredentialError CredentialError::invalid(std::string_view attribute, std::string_view reason) {
    return {CredentialErrorKind::Invalid, fmt::format("Attribute {} is invalid: {}", attribute, reason)};
}

CredentialError CredentialError::bad_encoding() {
    return {CredentialErrorKind::BadEncoding, "Data is not UTF-8 encoded"};
}

CredentialError CredentialError::ambiguous(std::size_t count, std::string_view which) {
    return {CredentialErrorKind::Ambiguous, fmt::format("Entry is matched by {} credentials: {}", count, which)};
}

CredentialResult<CredentialEntry> CredentialEntry::open(CredentialStore& store, std::string_view service,
                                                        std::string_view user) {
    if (service.empty()) return std::unexpected(CredentialError::invalid("service", "cannot be empty"));
    if (user.empty()) return std::unexpected(CredentialError::invalid("user", "cannot be empty"));
    return CredentialEntry(store, service, user);
}

CredentialResult<void> CredentialEntry::set_password(std::string_view secret) const {
    return store_->set_secret(service_, user_, secret);
}

CredentialResult<std::string> CredentialEntry::get_password() const { return store_->get_secret(service_, user_); }

CredentialResult<void> CredentialEntry::delete_credential() const { return store_->delete_secret(service_, user_); }

}  // namespace vantrel
