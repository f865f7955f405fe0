#pragma once
// Update-package signatures: Ed25519 in the minisign file forms.
//
// Public key file (given base64-encoded as a whole, 152 characters):
//   untrusted comment: minisign public key: <KEY ID>
//   base64("Ed" || key id (8 bytes) || public key (32 bytes))
// Signature file (given base64-encoded as a whole):
//   untrusted comment: ...
//   base64(alg (2 bytes: "Ed" plain, "ED" over the BLAKE2b-512 digest) || key id || signature (64))
//   trusted comment: <text>
//   base64(global signature (64) over signature || text)

#include <array>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::updater {

struct PublicKey {
    std::array<std::uint8_t, 8> key_id{};
    std::array<std::uint8_t, 32> key{};
};

struct PackageSignature {
    bool prehashed = false;
    std::array<std::uint8_t, 8> key_id{};
    std::array<std::uint8_t, 64> signature{};
    std::string trusted_comment;
    std::array<std::uint8_t, 64> global_signature{};
};


std::expected<PublicKey, std::string> parse_public_key(std::string_view encoded_key_file);
std::expected<PackageSignature, std::string> parse_signature(std::string_view encoded_signature_file);

// Succeeds only when both the package signature and the trusted comment's
// global signature verify against `key`.
std::expected<void, std::string> verify_signature(std::span<const std::uint8_t> data, const PublicKey& key,
                                                  const PackageSignature& signature);

// The three steps together, as the installer uses them.
std::expected<void, std::string> verify_package(std::span<const std::uint8_t> data,
                                                std::string_view encoded_signature_file,
                                                std::string_view encoded_public_key_file);

// The public key the application trusts for its updates (a build setting).
std::string_view configured_public_key();

}  // namespace vantrel::updater
