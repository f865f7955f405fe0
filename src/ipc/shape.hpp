#pragma once
// What a command looks like from the page: its argument keys in order, each
// with its type and whether it may be left out, and the type of its reply.
// Types are written in TypeScript notation, since the page is their reader;
// records are named and described once each in a TypeCatalog.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "ipc/record.hpp"

namespace vantrel::ipc {

struct FieldShape {
    std::string key;
    std::string type;       // of the value when present
    bool optional = false;  // may be absent or null
    std::string from;       // the embedded record it belongs to, if any (see `embed`)
};

struct RecordShape {
    std::string name;
    std::vector<FieldShape> fields;  // declaration order, those of embedded records included
    std::vector<std::string> bases;  // the embedded records, in order: the page's `extends`
};

struct CommandShape {
    std::vector<FieldShape> args;  // declared order
    std::string reply;
    bool args_unchecked = false;  // the body reads its own arguments (host commands)
};

// The records met while describing types, each once, in the order first met.
class TypeCatalog {
public:
    bool has(std::string_view name) const {
        for (const auto& r : records_)
            if (r.name == name) return true;
        return false;
    }
    // Reserves the name before the fields are described, so a record that
    // refers to itself ends.
    std::size_t reserve(std::string_view name) {
        records_.push_back({std::string(name), {}});
        return records_.size() - 1;
    }
    void set_fields(std::size_t index, std::vector<FieldShape> fields) {
        auto& record = records_[index];
        record.fields = std::move(fields);
        record.bases.clear();
        for (const auto& f : record.fields)
            if (!f.from.empty() && (record.bases.empty() || record.bases.back() != f.from))
                record.bases.push_back(f.from);
    }
    const std::vector<RecordShape>& records() const noexcept { return records_; }

private:
    std::vector<RecordShape> records_;
};

template <class T>
std::string type_of(TypeCatalog& catalog);

namespace detail {

inline std::string element_type(std::string inner) {
    return inner.find(" | ") == std::string::npos ? inner + "[]" : "(" + inner + ")[]";
}

template <class T>
struct is_variant : std::false_type {};
template <class... A>
struct is_variant<std::variant<A...>> : std::true_type {};

template <class... A>
std::string union_type(TypeCatalog& catalog, std::variant<A...>*) {
    std::string out;
    ((out += (out.empty() ? "" : " | ") + type_of<A>(catalog)), ...);
    return out;
}

template <Record R>
std::string record_type(TypeCatalog& catalog);

}  // namespace detail

// A record's fields as the page sees them, in declaration order.
template <Record R>
std::vector<FieldShape> field_shapes(TypeCatalog& catalog) {
    std::vector<FieldShape> fields;
    for_each_field<R>([&](std::size_t, const auto& f) {
        using Field = std::remove_cvref_t<decltype(f)>;
        using Value = typename Field::value_type;
        std::string from;
        if constexpr (requires { typename Field::embedded_record; })
            from = type_of<typename Field::embedded_record>(catalog);
        if constexpr (is_optional_v<Value>)
            fields.push_back({std::string(f.key), type_of<typename Value::value_type>(catalog), true, std::move(from)});
        else
            fields.push_back({std::string(f.key), type_of<Value>(catalog), false, std::move(from)});
    });
    return fields;
}

namespace detail {

template <Record R>
std::string record_type(TypeCatalog& catalog) {
    const std::string_view name = record_decl<R>.page_name;
    if (catalog.has(name)) return std::string(name);
    const std::size_t slot = catalog.reserve(name);
    catalog.set_fields(slot, field_shapes<R>(catalog));
    return std::string(name);
}

}  // namespace detail

// The page's view of a C++ value type, as write_json writes it and
// decode_json reads it.
template <class T>
std::string type_of(TypeCatalog& catalog) {
    using V = std::remove_cvref_t<T>;
    if constexpr (std::is_void_v<V> || std::is_same_v<V, std::monostate> || std::is_same_v<V, std::nullopt_t>) {
        return "null";
    } else if constexpr (std::is_same_v<V, bool>) {
        return "boolean";
    } else if constexpr (std::is_arithmetic_v<V>) {
        return "number";
    } else if constexpr (std::is_convertible_v<const V&, std::string_view>) {
        return "string";
    } else if constexpr (std::is_same_v<V, RawJson>) {
        return "unknown";
    } else if constexpr (is_optional_v<V>) {
        return type_of<typename V::value_type>(catalog) + " | null";
    } else if constexpr (detail::is_variant<V>::value) {
        return detail::union_type(catalog, static_cast<V*>(nullptr));
    } else if constexpr (Record<V>) {
        return detail::record_type<V>(catalog);
    } else if constexpr (detail::is_vector<V>::value) {
        return detail::element_type(type_of<typename V::value_type>(catalog));
    } else if constexpr (detail::is_json_list<V>::value) {
        return detail::element_type(type_of<detail::json_list_element_t<V>>(catalog));
    } else if constexpr (detail::is_pair<V>::value) {
        return "[" + type_of<typename V::first_type>(catalog) + ", " + type_of<typename V::second_type>(catalog) +
               "]";
    } else if constexpr (detail::is_string_map<V>::value) {
        return "Record<string, " + type_of<typename V::mapped_type>(catalog) + ">";
    } else {
        return "unknown";
    }
}

}  // namespace vantrel::ipc
