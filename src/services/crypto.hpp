#pragma once
// The primitives behind what we keep encrypted (knowledge packs, stored tokens) and the keys we
// derive: strict standard base64, SHA-256, a secure random source and AES-256-GCM with the nonce
// in front and the tag behind. Bytes travel as std::string; errors are short texts of our own.

#include <array>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace vantrel::crypto {

inline constexpr std::size_t kNonceSize = 12;
inline constexpr std::size_t kTagSize = 16;
inline constexpr std::size_t kKeySize = 32;

std::string base64_encode(std::string_view bytes);
// Standard alphabet, padding required, no stray bits in the last symbol, nothing else allowed.
std::expected<std::string, std::string> base64_decode(std::string_view text);

std::array<std::uint8_t, 32> sha256(std::string_view bytes);
std::string sha256_hex(std::string_view bytes);

std::expected<std::string, std::string> random_bytes(std::size_t count);

// nonce || ciphertext || tag, with no associated data.
std::expected<std::string, std::string> seal_aes256gcm(std::string_view key, std::string_view nonce,
                                                      std::string_view plain);
// Takes nonce || ciphertext || tag; the caller has checked that the nonce is there.
std::expected<std::string, std::string> open_aes256gcm(std::string_view key, std::string_view sealed);

// The error text of a key that is not 32 bytes long.
inline constexpr std::string_view kBadKeyLength = "invalid key length";
// The one text for every failed decryption, so that nothing tells a bad tag from a short one.
inline constexpr std::string_view kAeadFailure = "authentication failed";

}  // namespace vantrel::crypto
