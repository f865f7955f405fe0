#include "records/row_mapping.hpp"

#include "ipc/args.hpp"

namespace vantrel {
namespace {

template <class T>
T parse_or_empty(std::string_view text) {
    T out{};
    auto parsed = ipc::Args::parse(text);
    if (!parsed || text.empty()) return out;
    if (!ipc::decode_json(parsed->root(), out)) out.clear();
    return out;
}

}  // namespace

std::vector<std::string> parse_json_string_list(std::string_view text) {
    return parse_or_empty<std::vector<std::string>>(text);
}

std::vector<std::vector<std::string>> parse_json_string_rows(std::string_view text) {
    return parse_or_empty<std::vector<std::vector<std::string>>>(text);
}

}  // namespace vantrel
