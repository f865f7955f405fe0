// Updater: checks the release manifest, downloads a package, verifies its
// signature against the built-in key and only then puts it in place of the
// installed program. Offered updates and downloaded packages are resources
// the page names by id.

#include <charconv>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <variant>

#include <nlohmann/json.hpp>

#include "app_config.hpp"
#include "platform/plugins.hpp"
#include "plugins/host_commands.hpp"
#include "updater/feed.hpp"
#include "updater/manifest.hpp"
#include "updater/signature.hpp"

namespace vantrel::platform {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Resource = std::variant<updater::ReleaseManifest, std::shared_ptr<const Bytes>>;

// Offered manifests and downloaded packages share one table and one counter, so an id names one
// entry of one kind, and an id freed by close is not handed to the next entry. Handlers and worker
// threads both come here, hence the mutex in every method. An entry stays until the page closes
// its id.
class Resources {
public:
    std::uint32_t add(Resource r) {
        std::lock_guard lock(mutex_);
        const auto id = next_++;
        table_.emplace(id, std::move(r));
        return id;
    }
    // Hands out a copy, so the caller works on without the lock and a later close of the same id
    // does not disturb it. For a package this copies the shared pointer, not the bytes. An unknown
    // or closed id gives nullopt.
    std::optional<Resource> get(std::uint32_t id) {
        std::lock_guard lock(mutex_);
        const auto it = table_.find(id);
        if (it == table_.end()) return std::nullopt;
        return it->second;
    }
    bool close(std::uint32_t id) {
        std::lock_guard lock(mutex_);
        return table_.erase(id) > 0;
    }

private:
    std::mutex mutex_;
    std::map<std::uint32_t, Resource> table_;
    std::uint32_t next_ = 1;
};

Resources& resources() {
    static Resources table;
    return table;
}

std::mutex install_mutex;

std::string invalid_arg(std::string_view command, std::string_view key) {
    return "invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: command " +
           std::string(command) + " missing required key " + std::string(key);
}

// A missing key, a wrong type and arguments that are not an object (text that failed to parse
// included) all give the same missing-key error. 7 passes; -1, 7.5 and "7" do not. The checks run
// in this order because reading an absent key from a const json object is undefined.
std::expected<std::uint32_t, std::string> uint_arg(const nlohmann::json& args, std::string_view command,
                                                   const char* key) {
    if (!args.is_object() || !args.contains(key) || !args[key].is_number_unsigned())
        return std::unexpected(invalid_arg(command, key));
    return args[key].get<std::uint32_t>();
}

// "__CHANNEL__:<id>"
std::expected<std::uint32_t, std::string> channel_arg(const nlohmann::json& args, std::string_view command) {
    constexpr std::string_view prefix = "__CHANNEL__:";
    if (!args.is_object() || !args.contains("onEvent") || !args["onEvent"].is_string())
        return std::unexpected(invalid_arg(command, "onEvent"));
    const auto& text = args["onEvent"].get_ref<const std::string&>();
    std::uint32_t id = 0;
    // The prefix test comes first: it ensures the text is at least that long, so the start pointer
    // for from_chars lies inside it. "__CHANNEL__:7" gives 7; nothing after the colon, or a number
    // too large for 32 bits, is an error.
    if (!text.starts_with(prefix) ||
        std::from_chars(text.data() + prefix.size(), text.data() + text.size(), id).ec != std::errc())
        return std::unexpected("invalid args `onEvent` for command `" + std::string(command) +
                               "`: invalid channel value `" + text + "`");
    return id;
}

// An id of the other kind is refused with the same message as an unknown one, so a package id
// passed where an offer is expected fails here instead of throwing from std::get.
template <class T>
std::expected<T, std::string> resource_as(std::uint32_t rid) {
    auto r = resources().get(rid);
    if (!r || !std::holds_alternative<T>(*r))
        return std::unexpected("resource id " + std::to_string(rid) + " is invalid");
    return std::get<T>(*r);
}

// The signature verifies and what it vouches for matches the offer (the
// named file, its version, newer than this one).
std::expected<void, std::string> verify_offered_package(const updater::ReleaseManifest& update, const Bytes& bytes) {
    if (auto ok = updater::verify_package(bytes, update.signature, updater::configured_public_key()); !ok)
        return std::unexpected(ok.error());
    // The trusted comment is used only after verify_package has accepted the same signature text;
    // keep this order, since the offer is then judged by that comment.
    auto signature = updater::parse_signature(update.signature);
    if (!signature) return std::unexpected(signature.error());
    return updater::check_signed_offer(update, signature->trusted_comment, config::kVersion);
}

// Downloads the package with progress messages on the channel and checks its
// signature. A package that does not verify is never handed on.
std::expected<std::shared_ptr<const Bytes>, std::string> download(const updater::ReleaseManifest& update,
                                                                  const std::function<void(std::string)>& send) {
    updater::FetchProgress progress;
    // Bytes received but not yet reported. The callbacks use locals of this function by reference,
    // so they must not be kept past the https_get call.
    std::size_t pending = 0;
    progress.started = [&](std::optional<std::uint64_t> length) {
        send(length ? "{\"event\":\"Started\",\"data\":{\"contentLength\":" + std::to_string(*length) + "}}"
                    : std::string("{\"event\":\"Started\",\"data\":{\"contentLength\":null}}"));
    };
    // Pieces are gathered so that a large package does not flood the page.
    progress.chunk = [&](std::size_t n) {
        pending += n;
        // With pieces of 40000, 40000 and 1000 bytes, the first is below 65536 and waits, the
        // second brings the sum to 80000, which goes out as one message, and the 1000 are left for
        // the send after the transfer.
        if (pending < 64 * 1024) return;
        send("{\"event\":\"Progress\",\"data\":{\"chunkLength\":" + std::to_string(pending) + "}}");
        pending = 0;
    };
    auto bytes = updater::https_get(update.url, progress, updater::kMaxPackageBytes);
    if (!bytes) return std::unexpected(bytes.error());
    if (pending) send("{\"event\":\"Progress\",\"data\":{\"chunkLength\":" + std::to_string(pending) + "}}");
    // Finished marks the end of the transfer, not acceptance: the signature check comes next, and
    // its failure reaches the page through the command's reply.
    send("{\"event\":\"Finished\"}");
    if (auto ok = verify_offered_package(update, *bytes); !ok) return std::unexpected(ok.error());
    return std::make_shared<const Bytes>(std::move(*bytes));
}

std::expected<void, std::string> install(const updater::ReleaseManifest& update, const Bytes& bytes) {
    // Checked again here: `install` may be given any downloaded bytes.
    if (auto ok = verify_offered_package(update, bytes); !ok) return std::unexpected(ok.error());
    // Each install runs on its own thread, so two could overlap; the lock lets one at a time
    // replace the file. It is taken after the check, so verifying one package does not hold up
    // another.
    std::lock_guard lock(install_mutex);
    return updater::replace_file_atomically(updater::installed_executable(), bytes);
}

// Runs `body` on its own thread so the handler returns at once, then replies once: a value as JSON
// text, an error as its message. The thread is detached, so `body` must own what it uses and not
// refer to the handler's locals.
template <class Body>
void on_worker(PageReply reply, Body body) {
    std::thread([reply = std::move(reply), body = std::move(body)]() mutable {
        std::expected<std::string, std::string> answer = body();
        if (answer) reply(true, std::move(*answer));
        else reply(false, std::move(answer.error()));
    }).detach();
}

}  // namespace

// Two routes lead from a check to an installed program. The page either passes the offer's id to
// download_and_install, or calls download, gets an id for the verified bytes, and passes both ids
// to install.
void add_updater_plugin(IpcBridge& bridge, const PluginHost& host) {
    (void)updater::installed_executable();
    // Copies the sender out of `host`, so the commands do not depend on that reference after this
    // call. With no sender set, progress messages are dropped and the download still runs.
    const auto send_to = [send = host.send_to_channel](std::uint32_t channel) {
        return [send, channel](std::string payload) {
            if (send) send(channel, std::move(payload));
        };
    };

    bridge.add_plugin_command(plugins::host::updater_check.name, [](const std::string&, PageReply reply) {
        on_worker(std::move(reply), []() -> std::expected<std::string, std::string> {
            auto body = updater::https_get(updater::release_endpoint());
            if (!body) return std::unexpected(body.error());
            auto manifest = updater::parse_manifest(std::string_view(reinterpret_cast<const char*>(body->data()),
                                                                     body->size()),
                                                    updater::platform_target());
            if (!manifest) return std::unexpected(manifest.error());
            // Two levels: an error means the comparison failed, while false means nothing newer is
            // offered and the answer is null, with no id handed out.
            auto newer = updater::is_newer(*manifest, config::kVersion);
            if (!newer) return std::unexpected(newer.error());
            if (!*newer) return std::string("null");
            const auto rid = resources().add(*manifest);
            return updater::update_json(rid, config::kVersion, *manifest);
        });
    });

    bridge.add_plugin_command(plugins::host::updater_download_and_install.name,
                              [send_to](const std::string& args_json, PageReply reply) {
        const auto args = nlohmann::json::parse(args_json, nullptr, false);
        // Arguments are checked before the worker starts, channel first, and `reply` is moved into
        // it only once no early return can still need it.
        auto channel = channel_arg(args, "download_and_install");
        if (!channel) return reply(false, channel.error());
        auto rid = uint_arg(args, "download_and_install", "rid");
        if (!rid) return reply(false, rid.error());
        auto update = resource_as<updater::ReleaseManifest>(*rid);
        if (!update) return reply(false, update.error());
        on_worker(std::move(reply), [update = std::move(*update), send = send_to(*channel)]()
                                        -> std::expected<std::string, std::string> {
            auto bytes = download(update, send);
            if (!bytes) return std::unexpected(bytes.error());
            if (auto ok = install(update, **bytes); !ok) return std::unexpected(ok.error());
            return std::string("null");
        });
    });

    bridge.add_plugin_command("plugin:updater|download", [send_to](const std::string& args_json, PageReply reply) {
        const auto args = nlohmann::json::parse(args_json, nullptr, false);
        auto channel = channel_arg(args, "download");
        if (!channel) return reply(false, channel.error());
        auto rid = uint_arg(args, "download", "rid");
        if (!rid) return reply(false, rid.error());
        auto update = resource_as<updater::ReleaseManifest>(*rid);
        if (!update) return reply(false, update.error());
        on_worker(std::move(reply), [update = std::move(*update), send = send_to(*channel)]()
                                        -> std::expected<std::string, std::string> {
            auto bytes = download(update, send);
            if (!bytes) return std::unexpected(bytes.error());
            // The answer is the bare id, such as 5, which the page sends back as bytesRid; the
            // offer keeps its own id.
            return std::to_string(resources().add(std::move(*bytes)));
        });
    });

    bridge.add_plugin_command("plugin:updater|install", [](const std::string& args_json, PageReply reply) {
        const auto args = nlohmann::json::parse(args_json, nullptr, false);
        auto update_rid = uint_arg(args, "install", "updateRid");
        if (!update_rid) return reply(false, update_rid.error());
        auto bytes_rid = uint_arg(args, "install", "bytesRid");
        if (!bytes_rid) return reply(false, bytes_rid.error());
        auto update = resource_as<updater::ReleaseManifest>(*update_rid);
        if (!update) return reply(false, update.error());
        auto bytes = resource_as<std::shared_ptr<const Bytes>>(*bytes_rid);
        if (!bytes) return reply(false, bytes.error());
        on_worker(std::move(reply), [update = std::move(*update), bytes = std::move(*bytes)]()
                                        -> std::expected<std::string, std::string> {
            if (auto ok = install(update, *bytes); !ok) return std::unexpected(ok.error());
            return std::string("null");
        });
    });

    bridge.add_plugin_command("plugin:resources|close", [](const std::string& args_json, PageReply reply) {
        const auto args = nlohmann::json::parse(args_json, nullptr, false);
        auto rid = uint_arg(args, "close", "rid");
        if (!rid) return reply(false, rid.error());
        if (!resources().close(*rid)) return reply(false, "resource id " + std::to_string(*rid) + " is invalid");
        reply(true, "null");
    });
}

}  // namespace vantrel::platform
