#pragma once

// Credential stores for tests: an in-memory store with scripted failures, and the real Secret
// Service store seen through a per-process service prefix, so that parallel test processes (and
// a developer's own keyring) never share entries.

#include <unistd.h>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "services/credential_store.hpp"

namespace vantrel::credtest {

enum class Op { set, get, remove };

class MemoryCredentialStore final : public CredentialStore {
public:
    CredentialResult<void> set_secret(std::string_view service, std::string_view user,
                                      std::string_view secret) override {
        std::lock_guard lock(mutex_);
        if (auto f = failure(Op::set, user)) return std::unexpected(*f);
        entries_[{std::string(service), std::string(user)}] = std::string(secret);
        return {};
    }
    CredentialResult<std::string> get_secret(std::string_view service, std::string_view user) override {
        std::lock_guard lock(mutex_);
        if (auto f = failure(Op::get, user)) return std::unexpected(*f);
        auto it = entries_.find({std::string(service), std::string(user)});
        if (it == entries_.end()) return std::unexpected(CredentialError::no_entry());
        return it->second;
    }
    CredentialResult<void> delete_secret(std::string_view service, std::string_view user) override {
        std::lock_guard lock(mutex_);
        if (auto f = failure(Op::remove, user)) return std::unexpected(*f);
        if (entries_.erase({std::string(service), std::string(user)}) == 0)
            return std::unexpected(CredentialError::no_entry());
        return {};
    }

    // Every later `op` on `user` fails with `error`.
    void fail(Op op, std::string user, CredentialError error) {
        std::lock_guard lock(mutex_);
        failures_[{op, std::move(user)}] = std::move(error);
    }
    std::optional<std::string> peek(std::string_view service, std::string_view user) {
        std::lock_guard lock(mutex_);
        auto it = entries_.find({std::string(service), std::string(user)});
        if (it == entries_.end()) return std::nullopt;
        return it->second;
    }
    void put(std::string_view service, std::string_view user, std::string secret) {
        std::lock_guard lock(mutex_);
        entries_[{std::string(service), std::string(user)}] = std::move(secret);
    }

private:
    std::optional<CredentialError> failure(Op op, std::string_view user) const {
        auto it = failures_.find({op, std::string(user)});
        if (it == failures_.end()) return std::nullopt;
        return it->second;
    }
    std::mutex mutex_;
    std::map<std::pair<std::string, std::string>, std::string> entries_;
    std::map<std::pair<Op, std::string>, CredentialError> failures_;
};

// The real store, every service name prefixed for this process.
class PrefixedCredentialStore final : public CredentialStore {
public:
    explicit PrefixedCredentialStore(std::shared_ptr<CredentialStore> inner)
        : inner_(std::move(inner)), prefix_("vantrel-test-" + std::to_string(::getpid()) + "-") {}

    CredentialResult<void> set_secret(std::string_view service, std::string_view user,
                                      std::string_view secret) override {
        return inner_->set_secret(prefix_ + std::string(service), user, secret);
    }
    CredentialResult<std::string> get_secret(std::string_view service, std::string_view user) override {
        return inner_->get_secret(prefix_ + std::string(service), user);
    }
    CredentialResult<void> delete_secret(std::string_view service, std::string_view user) override {
        return inner_->delete_secret(prefix_ + std::string(service), user);
    }
    const std::string& prefix() const { return prefix_; }

private:
    std::shared_ptr<CredentialStore> inner_;
    std::string prefix_;
};

// The Secret Service store when one is reachable, else nullopt with the store's reason: tests
// that need it skip, and the keyring-less behaviour has its own test.
struct RealKeyring {
    std::shared_ptr<PrefixedCredentialStore> store;
    std::string unavailable;  // the store's failure text when `store` is null
};

inline RealKeyring real_keyring() {
    auto prefixed = std::make_shared<PrefixedCredentialStore>(make_secret_service_credential_store());
    auto probe = prefixed->get_secret("probe", "probe");
    if (!probe && !probe.error().is_no_entry()) return {nullptr, probe.error().text()};
    return {prefixed, {}};
}

#define VANTREL_REQUIRE_KEYRING(var)                                                              \
    auto var##_keyring = ::vantrel::credtest::real_keyring();                                     \
    if (!var##_keyring.store) GTEST_SKIP() << "no Secret Service: " << var##_keyring.unavailable; \
    auto& var = *var##_keyring.store

// Removes every entry the application uses from `store` (test clean-up).
inline void forget_app_entries(CredentialStore& store) {
    for (auto user : {kUserAiApiKey, kUserAiProvider, kUserSupabaseTokens, kUserQboClientId, kUserQboClientSecret})
        (void)store.delete_secret(kCredentialService, user);
}

}  // namespace vantrel::credtest
