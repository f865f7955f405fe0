#pragma once
// Hands URLs and files to the desktop's default handlers. The platform layer provides the real one
// (GIO); tests provide a recorder.

#include <expected>
#include <string>
#include <string_view>

namespace vantrel {

class Opener {
public:
    virtual ~Opener() = default;
    virtual std::expected<void, std::string> open_url(std::string_view url) = 0;
    virtual std::expected<void, std::string> open_path(std::string_view path) = 0;
};

}  // namespace vantrel
