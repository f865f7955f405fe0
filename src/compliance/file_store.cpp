/*
 * Builds and checks the paths under which document files are stored, and empties their folder.
 * ensure_compliance_folder supplies the folder that stored_document_path joins with an id and the
 * last part of an uploaded name.
 */
#include "compliance/file_store.hpp"

#include <system_error>

namespace vantrel {

namespace fs = std::filesystem;

std::expected<fs::path, std::string> ensure_compliance_folder(const fs::path& data_dir) {
    // A relative folder would land wherever the process happens to run.
    if (data_dir.empty() || data_dir.is_relative())
        return std::unexpected(std::string("The application data folder is unknown"));
    fs::path folder = data_dir / kComplianceFolderName;
    std::error_code ec;
    // A folder that already exists is not an error, so this can run before every write.
    fs::create_directories(folder, ec);
    if (ec) return std::unexpected(ec.message());
    return folder;
}

std::string_view last_name_component(std::string_view name) {
    // Both separators count on every platform: "a\b/plan.pdf" gives "plan.pdf", and a name ending
    // in a slash gives an empty text.
    const auto cut = name.find_last_of("/\\");
    return cut == std::string_view::npos ? name : name.substr(cut + 1);
}

bool is_safe_document_id(std::string_view id) {
    if (id == "." || id == "..") return false;
    // The explicit length 3 keeps the NUL in the searched set; without it the literal would end
    // there. Two dots in a row are refused anywhere, so "a..b" fails too.
    return id.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos &&
           id.find("..") == std::string_view::npos;
}

std::expected<fs::path, std::string> stored_document_path(const fs::path& folder, std::string_view id,
                                                          std::string_view name) {
    if (!is_safe_document_id(id)) return std::unexpected(std::string("Invalid document id"));
    std::string file_name(id);
    file_name += '_';
    file_name += last_name_component(name);
    // A NUL would cut the name short at the system call.
    if (file_name.find('\0') != std::string::npos) return std::unexpected(std::string("Invalid file name"));
    fs::path path = folder / file_name;
    // Checks the joined result itself, as the platform parses it. The folder must come without a
    // trailing separator, or the comparison with parent_path fails.
    if (path.parent_path() != folder || path.filename() != file_name)
        return std::unexpected(std::string("Invalid file name"));
    return path;
}

fs::path aside_name(const fs::path& folder) { return fresh_name_in(folder, ".previous-"); }

void remove_folder_contents(const fs::path& folder) {
    if (folder.empty() || folder.is_relative()) return;
    std::error_code ec;
    // An error in opening or advancing ends the loop, while a failed removal has its own code and
    // the next entry is still tried.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code ignored;
        fs::remove_all(it->path(), ignored);
    }
}

}  // namespace vantrel
