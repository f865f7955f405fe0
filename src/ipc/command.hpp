#pragma once
// How a command is declared: its name, its parameters in declared order
// (argument key, managed state key, application handle) and its body. The
// wrapper that reads the parameters in order, answers with the first failure,
// calls the body and writes the reply is written once, here.
//
//   ipc::command("get_setting", get_setting, ipc::state<DatabaseConnection>("db"), ipc::arg<std::string>("key"))
//
// A body takes the read values in the same order (states as T&, the handle as
// const AppHandle&, arguments by value) and returns Result<value-or-void>: the
// value is written by write_reply, an Error answers with its text alone.

#include <exception>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "error.hpp"
#include "ipc/args.hpp"
#include "ipc/events.hpp"
#include "ipc/host_command.hpp"
#include "ipc/record.hpp"
#include "ipc/shape.hpp"
#include "ipc/state.hpp"

namespace vantrel::ipc {

// What a call is answered with: the reply's JSON text, or the bare error text
// (the host hands it to the page as a JSON string).
struct Reply {
    bool ok = false;
    std::string text;
};

// Answers one call, once. Later answers are ignored.
class Responder {
public:
    using Fn = std::move_only_function<void(Reply)>;
    Responder() = default;
    explicit Responder(Fn fn) : fn_(std::move(fn)) {}

    void ok(std::string json) { answer({true, std::move(json)}); }
    void err(std::string text) { answer({false, std::move(text)}); }
    void answer(Reply reply) {
        if (!fn_) return;
        Fn fn = std::move(fn_);
        fn_ = nullptr;
        fn(std::move(reply));
    }
    bool answered() const noexcept { return !fn_; }

private:
    Fn fn_;
};

// One call as its handler sees it. The argument text is parsed on first use,
// so commands without arguments never look at what the page passed.
class Call {
public:
    Call(std::string_view command, std::string args_json, const StateRegistry& states, const AppHandle& app,
         Responder responder)
        : command_(command), args_json_(std::move(args_json)), states_(states), app_(app),
          responder_(std::move(responder)) {}

    std::string_view command() const noexcept { return command_; }
    const StateRegistry& states() const noexcept { return states_; }
    const AppHandle& app() const noexcept { return app_; }
    Responder& responder() noexcept { return responder_; }

    // Arguments that carry a file's bytes, read aside with their bounds (before `args()`).
    void bound_byte_arrays(std::span<const ByteArrayBound> bounds) { byte_arrays_ = bounds; }

    // The parsed arguments, or the reason they cannot be read.
    const std::expected<Args, std::string>& args() {
        if (!args_) {
            args_.emplace(Args::parse(args_json_, byte_arrays_));
            std::string().swap(args_json_);  // a file's bytes make it large, and it is read only once
        }
        return *args_;
    }

private:
    std::string_view command_;
    std::string args_json_;
    std::span<const ByteArrayBound> byte_arrays_;
    std::optional<std::expected<Args, std::string>> args_;
    const StateRegistry& states_;
    const AppHandle& app_;
    Responder responder_;
};

// ---- parameter kinds ---------------------------------------------------------

template <class T>
struct ArgParam {
    std::string_view key;  // camelCase, exactly as the page sends it
    // For a file's bytes: the most the command accepts (0: no bound). A longer array is never
    // held whole; the command sees one byte more than it accepts and refuses it.
    std::size_t max_bytes = 0;
    // For text the owner types: the most characters the command accepts (0: no bound).
    TextLimit text_limit{};
};
template <class T>
struct StateParam {
    std::string_view key;  // used only in the state-not-managed text
};
struct AppParam {};

template <class T>
constexpr ArgParam<T> arg(std::string_view key) {
    return {key};
}
// An argument carrying a file's bytes, of which the command accepts at most `max_bytes`.
template <class T>
constexpr ArgParam<T> arg(std::string_view key, std::size_t max_bytes) {
    static_assert(std::is_same_v<T, std::vector<std::uint8_t>> || std::is_same_v<T, std::optional<std::vector<std::uint8_t>>>,
                  "only a file's bytes take a bound");
    return {key, max_bytes};
}
// A text the owner types, refused past `limit` with `text_too_long_text` naming the key.
template <class T>
constexpr ArgParam<T> arg(std::string_view key, TextLimit limit) {
    static_assert(detail::is_text_v<T>, "only text takes a text limit");
    return {key, 0, limit};
}
template <class T>
constexpr StateParam<T> state(std::string_view key) {
    return {key};
}
inline constexpr AppParam app_handle{};

template <class T>
std::expected<T, std::string> read_param(Call& call, const ArgParam<T>& p) {
    const auto& args = call.args();
    if (!args) return std::unexpected(invalid_args_text(p.key, call.command(), args.error()));
    auto value = read_arg<T>(*args, call.command(), p.key);
    if constexpr (detail::is_text_v<T>) {
        if (value && p.text_limit.chars > 0) {
            const std::string* text = nullptr;
            if constexpr (is_optional_v<T>) text = *value ? &**value : nullptr;
            else text = &*value;
            if (text)
                if (auto within = check_text_limit(p.key, *text, p.text_limit); !within)
                    return std::unexpected(invalid_args_text(p.key, call.command(), within.error()));
        }
    }
    return value;
}

template <class T>
std::expected<std::reference_wrapper<T>, std::string> read_param(Call& call, const StateParam<T>& p) {
    T* s = call.states().template get<T>();
    if (!s) return std::unexpected(state_not_managed_text(p.key, call.command()));
    return std::ref(*s);
}

inline std::expected<std::reference_wrapper<const AppHandle>, std::string> read_param(Call& call, AppParam) {
    return std::cref(call.app());
}

// ---- answering ---------------------------------------------------------------

template <class T>
struct is_result : std::false_type {};
template <class T>
struct is_result<std::expected<T, Error>> : std::true_type {};

// The page sees an error's text alone; its kind stays in the back end.
template <class T>
void answer_with(Responder& responder, Result<T> result) {
    if (!result) {
        responder.err(std::move(result.error().text));
    } else if constexpr (std::is_void_v<T>) {
        responder.ok(null_reply());
    } else {
        responder.ok(write_reply(std::move(*result)));
    }
}

namespace detail {

template <std::size_t I, class Body, class Params, class... Vals>
void read_then_run(Call& call, Body& body, const Params& params, Vals&&... vals) {
    if constexpr (I == std::tuple_size_v<Params>) {
        answer_with(call.responder(), std::invoke(body, std::forward<Vals>(vals)...));
    } else {
        auto value = read_param(call, std::get<I>(params));
        if (!value) {
            call.responder().err(std::move(value).error());
            return;
        }
        read_then_run<I + 1>(call, body, params, std::forward<Vals>(vals)..., std::move(*value));
    }
}

template <class P>
struct is_arg_param : std::false_type {};
template <class T>
struct is_arg_param<ArgParam<T>> : std::true_type {};

template <class... Params>
std::vector<ByteArrayBound> byte_array_bounds(const Params&... params) {
    std::vector<ByteArrayBound> bounds;
    [[maybe_unused]] auto add = [&bounds]<class P>(const P& p) {
        if constexpr (is_arg_param<P>::value)
            if (p.max_bytes > 0) bounds.push_back({p.key, p.max_bytes});
    };
    (add(params), ...);
    return bounds;
}

}  // namespace detail

// ---- the table entry ---------------------------------------------------------

enum class Dispatch : unsigned char {
    task,  // runs on a worker thread; the router returns at once
    sync,  // answered on the caller's thread before the router returns
    host,  // served by the window host itself (its plug-ins), never by the router
};

// Whether the page of the main window may call a host command. The
// application's own commands are always open to our own page.
enum class PageGrant : unsigned char {
    granted,
    refused,
};

struct CommandEntry {
    std::string_view name;
    Dispatch dispatch = Dispatch::task;
    bool takes_args = true;  // false: whatever the page passed is released unread
    std::function<void(Call&)> handler;  // empty for host commands
    PageGrant grant = PageGrant::granted;
    // The page's view of the command; records met go into the catalog.
    std::function<CommandShape(TypeCatalog&)> describe;
};

namespace detail {

template <class P>
struct param_value;
template <class T>
struct param_value<ArgParam<T>> {
    using type = T;
};
template <class T>
struct param_value<StateParam<T>> {
    using type = std::reference_wrapper<T>;
};
template <>
struct param_value<AppParam> {
    using type = std::reference_wrapper<const AppHandle>;
};

template <class R>
struct reply_value;
template <class T>
struct reply_value<std::expected<T, Error>> {
    using type = T;
};

template <class T>
void add_arg_shape(std::vector<FieldShape>& args, TypeCatalog& catalog, const ArgParam<T>& p) {
    if constexpr (is_optional_v<T>)
        args.push_back({std::string(p.key), type_of<typename T::value_type>(catalog), true});
    else
        args.push_back({std::string(p.key), type_of<T>(catalog), false});
}
template <class P>
void add_arg_shape(std::vector<FieldShape>&, TypeCatalog&, const P&) {}

}  // namespace detail

template <class Body, class... Params>
CommandEntry make_command(std::string_view name, Dispatch dispatch, Body body, Params... params) {
    constexpr bool takes_args = (detail::is_arg_param<Params>::value || ...);
    using BodyResult = std::remove_cvref_t<std::invoke_result_t<Body&, typename detail::param_value<Params>::type&&...>>;
    static_assert(is_result<BodyResult>::value, "a command body returns Result<T>: its value or an Error");
    using ReplyValue = typename detail::reply_value<BodyResult>::type;
    return CommandEntry{
        name, dispatch, takes_args,
        [body = std::move(body), params = std::tuple<Params...>(params...),
         bounds = detail::byte_array_bounds(params...)](Call& call) mutable {
            try {
                call.bound_byte_arrays(bounds);
                detail::read_then_run<0>(call, body, params);
            } catch (const std::exception& e) {
                call.responder().err(std::string("Internal error: ") + e.what());
            }
        },
        PageGrant::granted,
        [params = std::tuple<Params...>(params...)](TypeCatalog& catalog) {
            CommandShape shape;
            std::apply([&](const auto&... p) { (detail::add_arg_shape(shape.args, catalog, p), ...); }, params);
            shape.reply = type_of<ReplyValue>(catalog);
            return shape;
        }};
}

// A command run as a task on the worker pool.
template <class Body, class... Params>
CommandEntry command(std::string_view name, Body body, Params... params) {
    return make_command(name, Dispatch::task, std::move(body), params...);
}

// A command answered on the dispatching thread (no I/O, no blocking).
template <class Body, class... Params>
CommandEntry sync_command(std::string_view name, Body body, Params... params) {
    return make_command(name, Dispatch::sync, std::move(body), params...);
}

// A "plugin:<group>|<command>" the window host serves; its body is bound by
// the host, which refuses to register a name that is not declared here. The
// page sees open arguments and an unknown reply: it does not call these.
inline CommandEntry host_command(std::string_view name, PageGrant grant = PageGrant::granted) {
    return CommandEntry{name, Dispatch::host, true, {}, grant, [](TypeCatalog&) {
                            return CommandShape{{}, "unknown", true};
                        }};
}

// A host command the page calls, typed from its declaration.
template <class Args, class Reply>
CommandEntry host_command(HostCommand<Args, Reply> command) {
    return CommandEntry{command.name, Dispatch::host, true, {}, PageGrant::granted, [](TypeCatalog& catalog) {
                            CommandShape shape;
                            if constexpr (!std::is_void_v<Args>) shape.args = field_shapes<Args>(catalog);
                            shape.reply = type_of<Reply>(catalog);
                            return shape;
                        }};
}

}  // namespace vantrel::ipc
