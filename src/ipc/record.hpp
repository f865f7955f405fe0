#pragma once
// One declaration per record type drives its JSON form (keys in declaration
// order, null for an absent value), its input decoder (object form walked in
// byte order of keys, array form in field order, the JSON reader's texts) and,
// through `for_each_field`, any other field-by-field mapping such as reading a
// database row column by column.
//
// Declaring a record:
//
//   struct CreateVendorInput {
//       std::string vendor_name;
//       std::optional<std::string> vendor_type;
//   };
//   template <> struct ipc::RecordDecl<CreateVendorInput> {
//       static constexpr auto value = ipc::record<CreateVendorInput>("CreateVendorInput",
//           ipc::field("vendor_name", &CreateVendorInput::vendor_name),
//           ipc::field("vendor_type", &CreateVendorInput::vendor_type));
//   };
//
// (from namespace `vantrel`; or use VANTREL_RECORD / VANTREL_FIELD below).
// A field is optional exactly when its member is a std::optional. The declaration names every
// member of the struct once: a record that leaves one out does not build. A member that holds
// another record whole is named by `embed`, which lays that record's fields in its place.

#include <array>
#include <cstdint>
#include <expected>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "ipc/args.hpp"
#include "ipc/reply.hpp"

namespace vantrel::ipc {

// ---- declaration -------------------------------------------------------------

template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};
template <class T>
inline constexpr bool is_optional_v = is_optional<std::remove_cvref_t<T>>::value;

// T as a field that may be left out: T itself when it already may be.
template <class T>
using optional_t = std::conditional_t<is_optional_v<T>, T, std::optional<T>>;

template <class R, class T>
struct FieldDesc {
    using record_type = R;
    using value_type = T;
    static constexpr bool optional = is_optional_v<T>;
    // How many fields the member gives (see `embed`), and whether this one is the first of them.
    static constexpr std::size_t width = 1;
    static constexpr bool leads = true;

    std::string_view key;
    T R::*member;

    constexpr T& of(R& r) const { return r.*member; }
    constexpr const T& of(const R& r) const { return r.*member; }
};

template <class R, class T>
constexpr FieldDesc<R, T> field(std::string_view key, T R::*member) {
    return {key, member};
}

// A field of a record held whole in a member of R (see `embed`): to every reader and writer it is
// one of R's own fields, at the place of that member.
template <class R, class Inner, class InnerField, std::size_t Width, bool Leads>
struct EmbeddedFieldDesc {
    using record_type = R;
    using embedded_record = Inner;
    using value_type = typename InnerField::value_type;
    static constexpr bool optional = InnerField::optional;
    static constexpr std::size_t width = Width;
    static constexpr bool leads = Leads;

    std::string_view key;
    Inner R::*member;
    InnerField inner;

    constexpr value_type& of(R& r) const { return inner.of(r.*member); }
    constexpr const value_type& of(const R& r) const { return inner.of(r.*member); }
};

template <class R, class... Fields>
struct RecordDesc {
    std::string_view name;  // the record's type name, as in "struct CreateVendorInput"
    std::tuple<Fields...> fields;
    // Its name in the page's declarations: `name`, unless one shape goes by several names in the
    // reader's texts and is one type for the page (see `record_shown_as`).
    std::string_view page_name = name;
    static constexpr std::size_t size = sizeof...(Fields);
};

namespace detail {

template <class T>
struct is_tuple : std::false_type {};
template <class... T>
struct is_tuple<std::tuple<T...>> : std::true_type {};

template <class F>
constexpr auto as_fields(const F& f) {
    if constexpr (is_tuple<F>::value) return f;
    else return std::tuple<F>(f);
}

// Fields and embedded groups of fields, as one list.
template <class R, class... Parts>
constexpr auto make_record(std::string_view name, std::string_view page_name, const Parts&... parts) {
    return std::apply(
        [&]<class... Fields>(const Fields&... fields) {
            static_assert((std::is_same_v<typename Fields::record_type, R> && ...), "field of another record");
            return RecordDesc<R, Fields...>{name, std::tuple<Fields...>(fields...), page_name};
        },
        std::tuple_cat(as_fields(parts)...));
}

}  // namespace detail

// Each part is a `field(...)`, or an `embed(...)` standing for the fields of the record it holds.
template <class R, class... Parts>
constexpr auto record(std::string_view name, Parts... parts) {
    return detail::make_record<R>(name, name, parts...);
}

// A record the reader names `name` and the page knows as `page_name`.
template <class R, class... Parts>
constexpr auto record_shown_as(std::string_view name, std::string_view page_name, Parts... parts) {
    return detail::make_record<R>(name, page_name, parts...);
}

// A type name as a template argument ("DorroMessage"), for records that differ only in it.
template <std::size_t N>
struct RecordName {
    char text[N]{};
    constexpr RecordName(const char (&name)[N]) {
        for (std::size_t i = 0; i < N; ++i) text[i] = name[i];
    }
    constexpr std::string_view view() const { return {text, N - 1}; }
};

// Specialise with `static constexpr auto value = record<R>(...)`.
template <class R>
struct RecordDecl;

template <class R>
concept Record = requires { RecordDecl<R>::value; };

// ---- the declaration names every member ----------------------------------------

namespace detail {

// Stands for any member in a brace initialiser; only ever named in unevaluated contexts.
struct AnyMember {
    template <class T>
    operator T&() const&& noexcept;
};
template <std::size_t>
using any_member_t = AnyMember;

template <class R, std::size_t... I>
constexpr bool brace_initializable_from(std::index_sequence<I...>) {
    return requires { R{any_member_t<I>{}...}; };
}

template <class A, class B>
constexpr bool same_member(const A& a, const B& b) {
    if constexpr (std::is_same_v<decltype(a.member), decltype(b.member)>) return a.member == b.member;
    else return false;
}

}  // namespace detail

// How many members the aggregate R has: the most initialisers its braces take.
template <class R, std::size_t N = 0>
constexpr std::size_t member_count() {
    if constexpr (detail::brace_initializable_from<R>(std::make_index_sequence<N + 1>{}))
        return member_count<R, N + 1>();
    else
        return N;
}

// Whether R's declaration names each of R's members exactly once: as many fields as members, no
// member twice. A member left out of the declaration would silently never be written, read or
// stored. A member that holds a record whole (`embed`) is named by as many fields as that record
// has, and counts once.
template <Record R>
constexpr bool declares_every_member() {
    return std::apply(
        [](const auto&... fs) {
            const auto named_once = [&](const auto& f) {
                return (std::size_t(detail::same_member(f, fs)) + ... + 0) == f.width;
            };
            const std::size_t members_named = (std::size_t(fs.leads) + ... + 0);
            return members_named == member_count<R>() && (named_once(fs) && ...);
        },
        RecordDecl<R>::value.fields);
}

namespace detail {
template <Record R>
struct CheckedRecordDecl {
    static_assert(declares_every_member<R>(), "a record's declaration must name each of its members once");
    static constexpr const auto& value = RecordDecl<R>::value;
};
}  // namespace detail

// Every use of a declaration comes through here, so a record whose declaration misses a member
// does not build.
template <Record R>
inline constexpr const auto& record_decl = detail::CheckedRecordDecl<R>::value;

template <Record R>
inline constexpr std::size_t field_count = std::remove_cvref_t<decltype(record_decl<R>)>::size;

// The fields of the record a member of R holds, in its own order, standing where the member
// stands among R's fields. A record whose shape another holds whole (a stored message is a chat
// message with its place in a conversation) is declared once and read, written and described as
// part of both.
template <class R, Record Inner>
constexpr auto embed(Inner R::*member) {
    constexpr std::size_t n = field_count<Inner>;
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
        using Fields = std::remove_cvref_t<decltype(record_decl<Inner>.fields)>;
        return std::tuple{EmbeddedFieldDesc<R, Inner, std::tuple_element_t<I, Fields>, n, I == 0>{
            std::get<I>(record_decl<Inner>.fields).key, member, std::get<I>(record_decl<Inner>.fields)}...};
    }(std::make_index_sequence<n>{});
}

// Calls visit(index, field_desc) for every field in declaration order.
template <Record R, class F>
constexpr void for_each_field(F&& visit) {
    std::apply(
        [&]<class... Fs>(const Fs&... fs) {
            std::size_t index = 0;
            (visit(index++, fs), ...);
        },
        record_decl<R>.fields);
}

// Like for_each_field, stopping at the first visit that returns false.
template <Record R, class F>
constexpr bool for_each_field_until(F&& visit) {
    return std::apply(
        [&]<class... Fs>(const Fs&... fs) {
            std::size_t index = 0;
            return (visit(index++, fs) && ...);
        },
        record_decl<R>.fields);
}

template <Record R>
std::string struct_text() {
    return "struct " + std::string(record_decl<R>.name);
}

template <Record R>
std::string struct_elements_text() {
    return struct_text<R>() + " with " + std::to_string(field_count<R>) + " elements";
}

// ---- writing -----------------------------------------------------------------

template <class T>
void write_json(std::string& out, const T& value);

namespace detail {
template <class T>
struct is_vector : std::false_type {};
template <class T, class A>
struct is_vector<std::vector<T, A>> : std::true_type {};
template <class T>
struct is_pair : std::false_type {};
template <class A, class B>
struct is_pair<std::pair<A, B>> : std::true_type {};
template <class T>
struct is_string_map : std::false_type {};
template <class V, class C, class A>
struct is_string_map<std::map<std::string, V, C, A>> : std::true_type {};
template <class T>
struct is_json_list : std::false_type {};
template <class R>
struct is_json_list<JsonList<R>> : std::true_type {};
template <class T>
struct json_list_element;
template <class R>
struct json_list_element<JsonList<R>> {
    using type = R;
};
template <class T>
using json_list_element_t = typename json_list_element<T>::type;
}  // namespace detail

template <Record R>
void write_record_json(std::string& out, const R& rec) {
    out.push_back('{');
    for_each_field<R>([&](std::size_t index, const auto& f) {
        if (index != 0) out.push_back(',');
        append_json_string(out, f.key);
        out.push_back(':');
        write_json(out, f.of(rec));
    });
    out.push_back('}');
}

template <class T>
void write_json(std::string& out, const T& value) {
    using V = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<V, bool>) {
        out.append(value ? "true" : "false");
    } else if constexpr (std::is_integral_v<V> && std::is_signed_v<V>) {
        append_json_int(out, value);
    } else if constexpr (std::is_integral_v<V>) {
        append_json_uint(out, value);
    } else if constexpr (std::is_floating_point_v<V>) {
        append_json_double(out, static_cast<double>(value));
    } else if constexpr (std::is_convertible_v<const V&, std::string_view>) {
        append_json_string(out, std::string_view(value));
    } else if constexpr (std::is_same_v<V, RawJson> || detail::is_json_list<V>::value) {
        out.append(value.text);
    } else if constexpr (std::is_same_v<V, std::monostate> || std::is_same_v<V, std::nullopt_t>) {
        out.append("null");
    } else if constexpr (is_optional_v<V>) {
        if (value) write_json(out, *value);
        else out.append("null");
    } else if constexpr (Record<V>) {
        write_record_json(out, value);
    } else if constexpr (detail::is_vector<V>::value) {
        out.push_back('[');
        bool first = true;
        for (const auto& element : value) {
            if (!first) out.push_back(',');
            first = false;
            write_json(out, element);
        }
        out.push_back(']');
    } else if constexpr (detail::is_pair<V>::value) {
        out.push_back('[');
        write_json(out, value.first);
        out.push_back(',');
        write_json(out, value.second);
        out.push_back(']');
    } else if constexpr (detail::is_string_map<V>::value) {
        out.push_back('{');
        bool first = true;
        for (const auto& [k, v] : value) {
            if (!first) out.push_back(',');
            first = false;
            append_json_string(out, k);
            out.push_back(':');
            write_json(out, v);
        }
        out.push_back('}');
    } else {
        static_assert(sizeof(V) == 0, "no JSON form for this type");
    }
}

// The reply body of a command's value: compact JSON in a fresh 128-byte buffer.
template <class T>
std::string write_reply(const T& value) {
    std::string out;
    out.reserve(reply_reserve_bytes);
    write_json(out, value);
    return out;
}

// A list written ahead is the reply as it stands: handed on, not copied.
template <class R>
std::string write_reply(JsonList<R>&& list) {
    return std::move(list.text);
}

inline std::string null_reply() { return write_reply(std::monostate{}); }

// ---- the limits of the owner's text -----------------------------------------------------------
// An input the owner fills gives each of its text fields a limit, once, beside its declaration:
//
//   #define VANTREL_VENDOR_TEXT(L) L(id, kLineText) L(vendor_name, kLineText) L(address, kNoteText)
//   VANTREL_TEXT_LIMITS(CreateVendorInput, VANTREL_VENDOR_TEXT);
//
// Both forms of every reading refuse a longer text with `text_too_long_text`. One list may serve
// several inputs of a table: a field an input lacks is passed over; a text field of the input
// the list leaves out does not build.

struct TextFieldLimit {
    std::string_view key;
    TextLimit limit;
};

// Specialise with `static constexpr std::array<TextFieldLimit, N> value`.
template <class R>
struct TextLimitsDecl;

template <class R>
concept LimitedText = requires { TextLimitsDecl<R>::value; };

namespace detail {

template <class V>
inline constexpr bool is_text_v = std::is_same_v<std::remove_cvref_t<V>, std::string> ||
                                  std::is_same_v<std::remove_cvref_t<V>, std::optional<std::string>>;

template <class R>
constexpr std::optional<TextLimit> text_limit_of(std::string_view key) {
    for (const auto& l : TextLimitsDecl<R>::value)
        if (l.key == key) return l.limit;
    return std::nullopt;
}

template <Record R>
constexpr bool every_text_field_limited() {
    bool all = true;
    for_each_field<R>([&](std::size_t, const auto& f) {
        if constexpr (is_text_v<typename std::remove_cvref_t<decltype(f)>::value_type>)
            all = all && text_limit_of<R>(f.key).has_value();
    });
    return all;
}

// A decoded field of R, held against its limit.
template <class R, class V>
DecodeResult check_field_limit(std::string_view key, const V& value) {
    if constexpr (LimitedText<R> && is_text_v<V>) {
        const std::string* text = nullptr;
        if constexpr (is_optional_v<V>) text = value ? &*value : nullptr;
        else text = &value;
        if (text)
            if (const auto limit = text_limit_of<R>(key)) return check_text_limit(key, *text, *limit);
    }
    return {};
}

}  // namespace detail

// ---- reading -----------------------------------------------------------------

template <class T>
DecodeResult decode_json(JsonRef value, T& out);

namespace detail {

template <class T>
constexpr std::string_view integer_name() {
    if constexpr (std::is_same_v<T, std::int8_t>) return "i8";
    else if constexpr (std::is_same_v<T, std::int16_t>) return "i16";
    else if constexpr (std::is_same_v<T, std::int32_t>) return "i32";
    else if constexpr (std::is_same_v<T, std::int64_t>) return "i64";
    else if constexpr (std::is_same_v<T, std::uint8_t>) return "u8";
    else if constexpr (std::is_same_v<T, std::uint16_t>) return "u16";
    else if constexpr (std::is_same_v<T, std::uint32_t>) return "u32";
    else if constexpr (std::is_same_v<T, std::uint64_t>) return "u64";
    else static_assert(sizeof(T) == 0, "unsupported integer width");
}

template <Record R>
DecodeResult decode_record_object(JsonRef object, R& out) {
    constexpr std::size_t n = field_count<R>;
    bool seen[n == 0 ? 1 : n] = {};
    DecodeResult result;
    object.for_each_member([&](std::string_view key, JsonRef value) {
        // Keys that name no field are skipped with their value unread.
        for_each_field_until<R>([&](std::size_t index, const auto& f) {
            if (f.key != key) return true;
            if (seen[index]) result = std::unexpected(duplicate_field_text(f.key));
            else {
                seen[index] = true;
                result = decode_json(value, f.of(out));
                if (result) result = check_field_limit<R>(f.key, f.of(out));
            }
            return false;
        });
        return result.has_value();
    });
    if (!result) return result;
    for_each_field_until<R>([&](std::size_t index, const auto& f) {
        if (seen[index] || f.optional) return true;
        result = std::unexpected(missing_field_text(f.key));
        return false;
    });
    return result;
}

template <Record R>
DecodeResult decode_record_array(JsonRef array, R& out) {
    const std::size_t len = array.size();
    DecodeResult result;
    for_each_field_until<R>([&](std::size_t index, const auto& f) {
        if (index >= len) {
            result = std::unexpected(invalid_length_text(index, struct_elements_text<R>()));
            return false;
        }
        result = decode_json(array.element(index), f.of(out));
        if (result) result = check_field_limit<R>(f.key, f.of(out));
        return result.has_value();
    });
    if (result && len > field_count<R>)
        result = std::unexpected(invalid_length_text(len, "fewer elements in array"));
    return result;
}

}  // namespace detail

// Decodes one JSON value into `out` by the JSON reader's rules for T.
template <class T>
DecodeResult decode_json(JsonRef value, T& out) {
    using V = std::remove_cvref_t<T>;
    using Kind = JsonRef::Kind;
    if constexpr (std::is_same_v<V, std::string>) {
        return decode_string(value, out);
    } else if constexpr (std::is_same_v<V, bool>) {
        return decode_bool(value, out);
    } else if constexpr (std::is_integral_v<V>) {
        std::int64_t s = 0;
        std::uint64_t u = 0;
        constexpr auto min = static_cast<std::int64_t>(std::numeric_limits<V>::min());
        constexpr auto max = static_cast<std::uint64_t>(std::numeric_limits<V>::max());
        auto r = decode_integer(value, min, max, detail::integer_name<V>(), s, u);
        if (r) out = std::is_signed_v<V> ? static_cast<V>(s) : static_cast<V>(u);
        return r;
    } else if constexpr (std::is_same_v<V, double>) {
        return decode_f64(value, out);
    } else if constexpr (is_optional_v<V>) {
        if (value.is_null()) {
            out.reset();
            return {};
        }
        typename V::value_type inner{};
        auto r = decode_json(value, inner);
        if (r) out = std::move(inner);
        return r;
    } else if constexpr (Record<V>) {
        if constexpr (LimitedText<V>)
            static_assert(detail::every_text_field_limited<V>(), "every text field of a limited input needs its limit");
        if (value.kind() == Kind::object) return detail::decode_record_object(value, out);
        if (value.kind() == Kind::array) return detail::decode_record_array(value, out);
        return std::unexpected(invalid_type_text(value, struct_text<V>()));
    } else if constexpr (detail::is_vector<V>::value) {
        if (value.kind() != Kind::array) return std::unexpected(invalid_type_text(value, "a sequence"));
        out.clear();
        out.reserve(value.size());
        for (std::size_t i = 0; i < value.size(); ++i) {
            typename V::value_type element{};
            if (auto r = decode_json(value.element(i), element); !r) return r;
            out.push_back(std::move(element));
        }
        return {};
    } else if constexpr (detail::is_string_map<V>::value) {
        if (value.kind() != Kind::object) return std::unexpected(invalid_type_text(value, "a map"));
        out.clear();
        DecodeResult result;
        value.for_each_member([&](std::string_view key, JsonRef v) {
            typename V::mapped_type mapped{};
            result = decode_json(v, mapped);
            if (result) out.emplace(std::string(key), std::move(mapped));
            return result.has_value();
        });
        return result;
    } else {
        static_assert(sizeof(V) == 0, "no decoder for this type");
    }
}

// Reads the command argument under `key` (a camelCase argument name). A
// std::optional T is absent when the key is missing or null. Failures come
// back as the full "invalid args ..." rejection text.
template <class T>
std::expected<T, std::string> read_arg(const Args& args, std::string_view command, std::string_view key) {
    if (args.is_bytes()) return std::unexpected(invalid_args_text(key, command, bytes_payload_text(command, key)));
    if constexpr (std::is_same_v<T, std::vector<std::uint8_t>> ||
                  std::is_same_v<T, std::optional<std::vector<std::uint8_t>>>) {
        if (const ByteArrayArg* bytes = args.byte_array(key)) {
            if (!bytes->error.empty()) return std::unexpected(invalid_args_text(key, command, bytes->error));
            return T(bytes->bytes);
        }
    }
    const auto found = args.find(key);
    if (!found) {
        if constexpr (is_optional_v<T>) return T{};
        else return std::unexpected(invalid_args_text(key, command, missing_key_text(command, key)));
    }
    T value{};
    if (auto r = decode_json(*found, value); !r) return std::unexpected(invalid_args_text(key, command, r.error()));
    return value;
}

}  // namespace vantrel::ipc

// Shorthand for declaring a record at namespace scope of `vantrel` (or globally;
// an explicit specialisation cannot stand in a nested namespace):
//   VANTREL_RECORD(CreateVendorInput,
//       VANTREL_FIELD(vendor_name),
//       VANTREL_FIELD(vendor_type));
// The JSON key of each field is the member's own name. VANTREL_EMBED(member) stands for the fields
// of the record the member holds (`embed`).
#define VANTREL_FIELD(member) ::vantrel::ipc::field(#member, &R::member)
#define VANTREL_EMBED(member) ::vantrel::ipc::embed(&R::member)
// The limits of an input's text fields (see TextLimitsDecl): LIMITS(L) lists L(field, limit).
#define VANTREL_DETAIL_TEXT_LIMIT(name, limit) ::vantrel::ipc::TextFieldLimit{#name, ::vantrel::ipc::limit},
#define VANTREL_TEXT_LIMITS(Type, LIMITS)                                                 \
    template <>                                                                           \
    struct vantrel::ipc::TextLimitsDecl<Type> {                                           \
        static constexpr std::array value{LIMITS(VANTREL_DETAIL_TEXT_LIMIT)};             \
    }
#define VANTREL_RECORD(Type, ...)                                                        \
    template <>                                                                          \
    struct vantrel::ipc::RecordDecl<Type> {                                              \
        using R = Type;                                                                  \
        static constexpr auto value = ::vantrel::ipc::record<Type>(#Type, __VA_ARGS__);  \
    }

// ---- a table's record and the page's inputs for its rows, from one field list ----------------
// A record whose rows the page creates or changes lists its fields once, with what each input
// carries of each field; the record, its create input and its update input are all built from
// that list:
//
//   #define VANTREL_VENDOR_FIELDS(F)   (each line but the last ending in a backslash)
//       /* field         type                         create     update */
//       F(id,            std::string,                 no,        id)
//       F(vendor_name,   std::string,                 same,      optional)
//       F(vendor_type,   std::optional<std::string>,  same,      optional)
//       F(source,        std::string,                 no,        no)
//   VANTREL_TABLE_RECORD(Vendor, VANTREL_VENDOR_FIELDS);
//   VANTREL_CREATE_INPUT(CreateVendorInput, VANTREL_VENDOR_FIELDS);
//   VANTREL_UPDATE_INPUT(UpdateVendorInput, VANTREL_VENDOR_FIELDS);
//
// create: `no` (not in the input), `same` (the record's own type: required exactly when the
// record's field is), `optional` (may be left out although the record's field may not; the body
// settles a value), `last` (as `same`, after every other field of the input).
// update: `no`, `id` (the row to change; required), `optional` (left out, the column stays).
// Each keeps the list's order, which is the order of the JSON keys and of the array form.
#define VANTREL_TABLE_RECORD(Type, FIELDS) \
    VANTREL_DETAIL_RECORD_OF(Type, FIELDS(VANTREL_DETAIL_MEMBER), FIELDS(VANTREL_DETAIL_FIELD))
#define VANTREL_CREATE_INPUT(Type, FIELDS)                                                          \
    VANTREL_DETAIL_RECORD_OF(Type, FIELDS(VANTREL_DETAIL_CREATE_MEMBER) FIELDS(VANTREL_DETAIL_CREATE_LAST_MEMBER), \
                             FIELDS(VANTREL_DETAIL_CREATE_FIELD) FIELDS(VANTREL_DETAIL_CREATE_LAST_FIELD))
#define VANTREL_UPDATE_INPUT(Type, FIELDS) \
    VANTREL_DETAIL_RECORD_OF(Type, FIELDS(VANTREL_DETAIL_UPDATE_MEMBER), FIELDS(VANTREL_DETAIL_UPDATE_FIELD))

// A struct of `members` and its declaration of `fields` (each `, field(...)`).
#define VANTREL_DETAIL_RECORD_OF(Type, members, fields)                                     \
    struct Type {                                                                           \
        members                                                                             \
    };                                                                                      \
    template <>                                                                             \
    struct vantrel::ipc::RecordDecl<Type> {                                                 \
        using R = Type;                                                                     \
        static constexpr auto value = ::vantrel::ipc::record<Type>(#Type fields);           \
    }

// One member, or one `, field(...)` of a declaration, per list row and mark.
#define VANTREL_DETAIL_MEMBER(name, type, create, update) type name{};
#define VANTREL_DETAIL_OPTIONAL_MEMBER(name, type) ::vantrel::ipc::optional_t<type> name{};
#define VANTREL_DETAIL_FIELD(name, type, create, update) VANTREL_DETAIL_NAMED_FIELD(name)
#define VANTREL_DETAIL_NAMED_FIELD(name) , ::vantrel::ipc::field(#name, &R::name)

#define VANTREL_DETAIL_CREATE_MEMBER(name, type, create, update) VANTREL_DETAIL_CREATE_MEMBER_##create(name, type)
#define VANTREL_DETAIL_CREATE_MEMBER_no(name, type)
#define VANTREL_DETAIL_CREATE_MEMBER_same(name, type) type name{};
#define VANTREL_DETAIL_CREATE_MEMBER_optional(name, type) VANTREL_DETAIL_OPTIONAL_MEMBER(name, type)
#define VANTREL_DETAIL_CREATE_MEMBER_last(name, type)
#define VANTREL_DETAIL_CREATE_LAST_MEMBER(name, type, create, update) VANTREL_DETAIL_CREATE_LAST_MEMBER_##create(name, type)
#define VANTREL_DETAIL_CREATE_LAST_MEMBER_no(name, type)
#define VANTREL_DETAIL_CREATE_LAST_MEMBER_same(name, type)
#define VANTREL_DETAIL_CREATE_LAST_MEMBER_optional(name, type)
#define VANTREL_DETAIL_CREATE_LAST_MEMBER_last(name, type) type name{};
#define VANTREL_DETAIL_CREATE_FIELD(name, type, create, update) VANTREL_DETAIL_CREATE_FIELD_##create(name)
#define VANTREL_DETAIL_CREATE_FIELD_no(name)
#define VANTREL_DETAIL_CREATE_FIELD_same(name) VANTREL_DETAIL_NAMED_FIELD(name)
#define VANTREL_DETAIL_CREATE_FIELD_optional(name) VANTREL_DETAIL_NAMED_FIELD(name)
#define VANTREL_DETAIL_CREATE_FIELD_last(name)
#define VANTREL_DETAIL_CREATE_LAST_FIELD(name, type, create, update) VANTREL_DETAIL_CREATE_LAST_FIELD_##create(name)
#define VANTREL_DETAIL_CREATE_LAST_FIELD_no(name)
#define VANTREL_DETAIL_CREATE_LAST_FIELD_same(name)
#define VANTREL_DETAIL_CREATE_LAST_FIELD_optional(name)
#define VANTREL_DETAIL_CREATE_LAST_FIELD_last(name) VANTREL_DETAIL_NAMED_FIELD(name)

#define VANTREL_DETAIL_UPDATE_MEMBER(name, type, create, update) VANTREL_DETAIL_UPDATE_MEMBER_##update(name, type)
#define VANTREL_DETAIL_UPDATE_MEMBER_no(name, type)
#define VANTREL_DETAIL_UPDATE_MEMBER_id(name, type) type name{};
#define VANTREL_DETAIL_UPDATE_MEMBER_optional(name, type) VANTREL_DETAIL_OPTIONAL_MEMBER(name, type)
#define VANTREL_DETAIL_UPDATE_FIELD(name, type, create, update) VANTREL_DETAIL_UPDATE_FIELD_##update(name)
#define VANTREL_DETAIL_UPDATE_FIELD_no(name)
#define VANTREL_DETAIL_UPDATE_FIELD_id(name) VANTREL_DETAIL_NAMED_FIELD(name)
#define VANTREL_DETAIL_UPDATE_FIELD_optional(name) VANTREL_DETAIL_NAMED_FIELD(name)
