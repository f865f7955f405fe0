#pragma once
// Writes the analyst's built-in packs, encrypted, with their catalogue into the build-time
// folder's `knowledge_packs/kavel`, once: a catalogue already there (whatever it holds) means the
// folder is seeded and nothing is touched, the credential store included.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "services/credential_store.hpp"

namespace vantrel {

struct BuiltinPack {
    std::string_view name;
    std::string_view text;  // UTF-8 Markdown, every line ending in CR LF
};

// The six packs in catalogue order: core, profitability, cashflow, revenue, concentration,
// health_scoring.
std::span<const BuiltinPack> builtin_knowledge_packs();

// A quarter of the size in bytes, rounded up.
std::uint32_t tokens_estimate(std::size_t size);

std::expected<void, std::string> seed_knowledge_packs(const std::filesystem::path& build_time_dir,
                                                      CredentialStore& credentials,
                                                      std::span<const BuiltinPack> packs);

}  // namespace vantrel
