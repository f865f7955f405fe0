#include "updater/signature.hpp"

#include <openssl/evp.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

#include "services/crypto.hpp"

namespace vantrel::updater {
namespace {

// The decoded file's lines, without their line breaks ("\n" or "\r\n").
std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        auto end = text.find('\n');
        auto line = text.substr(0, end);
        if (line.ends_with('\r')) line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

std::expected<std::string, std::string> decode_file(std::string_view encoded, const char* what) {
    auto bytes = crypto::base64_decode(encoded);
    if (!bytes) return std::unexpected(std::string("Invalid ") + what + ": " + bytes.error());
    return std::move(*bytes);
}

bool ed25519_verify(const std::array<std::uint8_t, 32>& key, std::span<const std::uint8_t> message,
                    const std::array<std::uint8_t, 64>& signature) {
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> pkey(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key.data(), key.size()), EVP_PKEY_free);
    if (!pkey) return false;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) != 1) return false;
    return EVP_DigestVerify(ctx.get(), signature.data(), signature.size(), message.data(), message.size()) == 1;
}

}  // namespace

std::expected<PublicKey, std::string> parse_public_key(std::string_view encoded_key_file) {
    auto file = decode_file(encoded_key_file, "public key");
    if (!file) return std::unexpected(file.error());
    const auto lines = lines_of(*file);
    if (lines.size() < 2 || !lines[0].starts_with("untrusted comment: "))
        return std::unexpected(std::string("Invalid public key: not a key file"));
    auto raw = crypto::base64_decode(lines[1]);
    if (!raw || raw->size() != 42 || (*raw)[0] != 'E' || (*raw)[1] != 'd')
        return std::unexpected(std::string("Invalid public key: not an Ed25519 key"));
    PublicKey key;
    std::copy_n(raw->begin() + 2, 8, key.key_id.begin());
    std::copy_n(raw->begin() + 10, 32, key.key.begin());
    return key;
}

std::expected<PackageSignature, std::string> parse_signature(std::string_view encoded_signature_file) {
    auto file = decode_file(encoded_signature_file, "signature");
    if (!file) return std::unexpected(file.error());
    const auto lines = lines_of(*file);
    constexpr std::string_view trusted = "trusted comment: ";
    if (lines.size() < 4 || !lines[0].starts_with("untrusted comment: ") || !lines[2].starts_with(trusted))
        return std::unexpected(std::string("Invalid signature: not a signature file"));
    auto raw = crypto::base64_decode(lines[1]);
    if (!raw || raw->size() != 74 || (*raw)[0] != 'E' || ((*raw)[1] != 'd' && (*raw)[1] != 'D'))
        return std::unexpected(std::string("Invalid signature: unsupported signature algorithm"));
    auto global = crypto::base64_decode(lines[3]);
    if (!global || global->size() != 64) return std::unexpected(std::string("Invalid signature: bad global signature"));
    PackageSignature sig;
    sig.prehashed = (*raw)[1] == 'D';
    std::copy_n(raw->begin() + 2, 8, sig.key_id.begin());
    std::copy_n(raw->begin() + 10, 64, sig.signature.begin());
    sig.trusted_comment = std::string(lines[2].substr(trusted.size()));
    std::copy_n(global->begin(), 64, sig.global_signature.begin());
    return sig;
}

std::expected<void, std::string> verify_signature(std::span<const std::uint8_t> data, const PublicKey& key,
                                                  const PackageSignature& signature) {
    if (signature.key_id != key.key_id)
        return std::unexpected(std::string("The update was signed with a different key than the configured one"));
    const auto failed = [] { return std::unexpected(std::string("The signature of the update does not verify")); };
    if (signature.prehashed) {
        std::array<std::uint8_t, 64> digest{};
        unsigned int length = 0;
        if (EVP_Digest(data.data(), data.size(), digest.data(), &length, EVP_blake2b512(), nullptr) != 1 ||
            length != digest.size())
            return failed();
        if (!ed25519_verify(key.key, digest, signature.signature)) return failed();
    } else if (!ed25519_verify(key.key, data, signature.signature)) {
        return failed();
    }
    // The trusted comment is bound to the signature by the global signature.
    std::vector<std::uint8_t> global_message(signature.signature.begin(), signature.signature.end());
    global_message.insert(global_message.end(), signature.trusted_comment.begin(), signature.trusted_comment.end());
    if (!ed25519_verify(key.key, global_message, signature.global_signature)) return failed();
    return {};
}

std::expected<void, std::string> verify_package(std::span<const std::uint8_t> data,
                                                std::string_view encoded_signature_file,
                                                std::string_view encoded_public_key_file) {
    auto key = parse_public_key(encoded_public_key_file);
    if (!key) return std::unexpected(key.error());
    auto sig = parse_signature(encoded_signature_file);
    if (!sig) return std::unexpected(sig.error());
    return verify_signature(data, *key, *sig);
}

}  // namespace vantrel::updater
