#pragma once
// Hands URLs and files to the desktop's default handlers. The platform layer provides the real one
// (GIO); tests provide a recorder.

#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

class Opener {
public:
    virtual ~Opener() = default;
    virtual std::expected<void, std::string> open_url(std::string_view url) = 0;
    virtual std::expected<void, std::string> open_path(std::string_view path) = 0;
    // Shows `paths` selected in the file manager. Without a way to select them, the folder of
    // the first one opens.
    virtual std::expected<void, std::string> reveal(const std::vector<std::string>& paths) {
        if (paths.empty()) return {};
        const auto& first = paths.front();
        const auto slash = first.find_last_of('/');
        return open_path(slash == std::string::npos ? std::string(".") : first.substr(0, slash == 0 ? 1 : slash));
    }
};

}  // namespace vantrel
