#pragma once
// Where the compliance documents' files live and how they are written: one folder inside the
// application data folder, one file per document named "{id}_{name}", written whole or not at all.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "files/atomic_file.hpp"

namespace vantrel {

inline constexpr std::string_view kComplianceFolderName = "compliance_documents";
inline constexpr std::size_t kMaxComplianceFileBytes = 10485760;  // 10 MiB

// `{data_dir}/compliance_documents`, created with its parents when missing; the error is the
// operating system's text.
std::expected<std::filesystem::path, std::string> ensure_compliance_folder(const std::filesystem::path& data_dir);

// The part of an uploaded name after its last forward or backward slash (all of it without one).
std::string_view last_name_component(std::string_view name);

// An id that can stand in a file name of the folder: no slash, backslash or NUL, and not "." or "..".
bool is_safe_document_id(std::string_view id);

// `{folder}/{id}_{last component of name}`. Fails when the id could lead out of the folder or the
// result would not lie directly inside it.
std::expected<std::filesystem::path, std::string> stored_document_path(const std::filesystem::path& folder,
                                                                      std::string_view id, std::string_view name);

// A fresh unused name in `folder` for keeping a file aside while it is being replaced.
std::filesystem::path aside_name(const std::filesystem::path& folder);

// Removes every entry of the folder (not the folder itself); errors are ignored.
void remove_folder_contents(const std::filesystem::path& folder);

}  // namespace vantrel
