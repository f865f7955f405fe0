/*
 * Decodes the JSON text of each plug-in command into a typed struct, or into an error string that
 * goes back to the page. Each parser first gets an object from object_of, then reads its members
 * through optional_text or required_text, and stops with an error instead of returning a partly
 * filled result. The open and save dialogs share one reader for their `options`, and a
 * notification batch sends each item through the single-notification parser. Nothing is kept
 * between calls. One function goes the other way and writes the chosen paths as JSON.
 */
#include "plugins/plugin_args.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>

#include "ipc/reply.hpp"

namespace vantrel::plugins {
namespace {

using nlohmann::json;

// For command `open_url` and key `url` this gives: invalid args `url` for command `open_url`:
// command open_url missing required key url.
std::string missing_key(std::string_view command, std::string_view key) {
    return "invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: command " +
           std::string(command) + " missing required key " + std::string(key);
}

std::string wrong_type(std::string_view command, std::string_view key, std::string_view expected) {
    return "invalid args `" + std::string(key) + "` for command `" + std::string(command) +
           "`: invalid type, expected " + std::string(expected);
}

// The third argument turns parse exceptions off, so malformed text comes back as a discarded value
// and becomes an ordinary error. Valid JSON of another kind, such as `[]` or `null`, is refused
// too, which lets callers look up members without checking again.
std::expected<json, std::string> object_of(std::string_view args_json) {
    auto doc = json::parse(args_json, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return std::unexpected(std::string("invalid args: not a JSON object"));
    return doc;
}

// An optional text member: absent and null are "not given"; anything else
// but a string is a type error.
std::expected<std::optional<std::string>, std::string> optional_text(const json& object, std::string_view command,
                                                                    const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return std::optional<std::string>();
    if (!it->is_string()) return std::unexpected(wrong_type(command, key, "a string"));
    return std::optional<std::string>(it->get<std::string>());
}

// Built on optional_text, so an explicit null counts as missing and a number is a type error. An
// empty string is present and passes; a caller that can't use one must refuse it itself.
std::expected<std::string, std::string> required_text(const json& object, std::string_view command, const char* key) {
    auto text = optional_text(object, command, key);
    if (!text) return std::unexpected(text.error());
    if (!*text) return std::unexpected(missing_key(command, key));
    return **text;
}

}  // namespace

std::expected<void, std::string> opener_check(std::string_view url) {
    // Schemes compare without regard to case, as a URL parser would read them.
    std::string scheme(url.substr(0, std::min<std::size_t>(url.size(), 8)));
    // Taking the character as unsigned matters: std::tolower is undefined for negative values,
    // which bytes above 127 would be where char is signed.
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (scheme.starts_with("mailto:") || scheme.starts_with("tel:") || scheme.starts_with("http://") ||
        scheme.starts_with("https://"))
        return {};
    return std::unexpected("Not allowed to open url " + std::string(url));
}

std::expected<OpenUrlArgs, std::string> parse_open_url_args(std::string_view args_json) {
    auto args = object_of(args_json);
    if (!args) return std::unexpected(args.error());
    // Read before `with`, whose refusal quotes the address.
    auto url = required_text(*args, "open_url", "url");
    if (!url) return std::unexpected(url.error());
    // Opening with a program of the page's choice is not offered.
    if (const auto with = args->find("with"); with != args->end() && !with->is_null())
        return std::unexpected("Not allowed to open url " + *url + " with " + with->dump());
    return OpenUrlArgs{*url};
}

// An array in `paths` wins and `path` is then ignored; with `paths` absent or of another type,
// `path` is required. One entry that isn't a string refuses the whole list.
std::expected<std::vector<std::string>, std::string> parse_reveal_args(std::string_view args_json) {
    auto args = object_of(args_json);
    if (!args) return std::unexpected(args.error());
    std::vector<std::string> paths;
    if (const auto it = args->find("paths"); it != args->end() && it->is_array()) {
        for (const auto& p : *it) {
            if (!p.is_string()) return std::unexpected(wrong_type("reveal_item_in_dir", "paths", "a string"));
            paths.push_back(p.get<std::string>());
        }
    } else {
        auto path = required_text(*args, "reveal_item_in_dir", "path");
        if (!path) return std::unexpected(path.error());
        paths.push_back(*path);
    }
    // Reached with nothing only when `paths` was an empty array, since the other branch has added
    // one path by now.
    if (paths.empty()) return std::unexpected(missing_key("reveal_item_in_dir", "paths"));
    return paths;
}

// `command` only names the caller's command in error texts; the members read are the same
// whichever it is.
std::expected<MessageDialogArgs, std::string> parse_message_dialog_args(std::string_view command,
                                                                        std::string_view args_json) {
    auto args = object_of(args_json);
    if (!args) return std::unexpected(args.error());
    MessageDialogArgs out;
    auto message = required_text(*args, command, "message");
    if (!message) return std::unexpected(message.error());
    out.message = *message;
    auto title = optional_text(*args, command, "title");
    auto kind = optional_text(*args, command, "kind");
    auto ok = optional_text(*args, command, "okButtonLabel");
    auto cancel = optional_text(*args, command, "cancelButtonLabel");
    // The results must be checked before they are dereferenced below, as reading the value of a
    // failed std::expected is undefined. With several wrong members, the first in this order is
    // reported.
    for (const auto* r : {&title, &kind, &ok, &cancel})
        if (!*r) return std::unexpected(r->error());
    out.title = *title;
    out.ok_label = *ok;
    out.cancel_label = *cancel;
    // Matching is exact, so `Warning` is refused. Without a kind, the default of MessageDialogArgs
    // stands.
    if (*kind) {
        if (**kind == "warning") out.kind = MessageKind::Warning;
        else if (**kind == "error") out.kind = MessageKind::Error;
        else if (**kind == "info") out.kind = MessageKind::Info;
        else return std::unexpected(wrong_type(command, "kind", "one of info, warning, error"));
    }
    return out;
}

namespace {

// Missing or null `options` is no error here: the caller gets a default FileDialogArgs. Anything
// else but an object is refused.
std::expected<FileDialogArgs, std::string> file_dialog_args_of(const json& args, std::string_view command) {
    FileDialogArgs out;
    const auto options = args.find("options");
    if (options == args.end() || options->is_null()) return out;
    if (!options->is_object()) return std::unexpected(wrong_type(command, "options", "an object"));
    auto title = optional_text(*options, command, "title");
    auto path = optional_text(*options, command, "defaultPath");
    if (!title) return std::unexpected(title.error());
    if (!path) return std::unexpected(path.error());
    out.title = *title;
    out.default_path = *path;
    // Pairs each key with the field it fills, so both flags follow one rule: absent or null keeps
    // the default, and a number such as 1 is refused, not converted.
    for (const auto& [key, field] : {std::pair{"multiple", &out.multiple}, std::pair{"directory", &out.directory}}) {
        const auto it = options->find(key);
        if (it == options->end() || it->is_null()) continue;
        if (!it->is_boolean()) return std::unexpected(wrong_type(command, key, "a boolean"));
        *field = it->get<bool>();
    }
    if (const auto filters = options->find("filters"); filters != options->end() && !filters->is_null()) {
        if (!filters->is_array()) return std::unexpected(wrong_type(command, "filters", "a sequence"));
        for (const auto& f : *filters) {
            // The contains tests must come first, because operator[] on a const json object is
            // undefined for a key that isn't there.
            if (!f.is_object() || !f.contains("name") || !f["name"].is_string() || !f.contains("extensions") ||
                !f["extensions"].is_array())
                return std::unexpected(wrong_type(command, "filters", "a filter with name and extensions"));
            FileFilter filter{f["name"].get<std::string>(), {}};
            // An empty extension list is accepted and gives a filter with a name and no
            // extensions.
            for (const auto& e : f["extensions"]) {
                if (!e.is_string()) return std::unexpected(wrong_type(command, "filters", "extension strings"));
                filter.extensions.push_back(e.get<std::string>());
            }
            out.filters.push_back(std::move(filter));
        }
    }
    return out;
}

}  // namespace

std::expected<FileDialogArgs, std::string> parse_file_dialog_args(std::string_view command,
                                                                  std::string_view args_json) {
    auto args = object_of(args_json);
    if (!args) return std::unexpected(args.error());
    return file_dialog_args_of(*args, command);
}

// Reads the options with the shared dialog reader, then adds the stricter rules of saving. Since a
// proposed name is required, missing `options`, which the open dialog accepts, fails here.
std::expected<SaveFileArgs, std::string> parse_save_file_args(std::string_view args_json) {
    constexpr std::string_view command = "save_file";
    auto args = object_of(args_json);
    if (!args) return std::unexpected(args.error());
    auto dialog = file_dialog_args_of(*args, command);
    if (!dialog) return std::unexpected(dialog.error());
    // Only the name is the page's to propose: a folder in it would let the page steer where the
    // dialog starts, or a later write.
    const auto& name = dialog->default_path;
    // The explicit length 2 keeps the NUL in the search set; a view made from the bare literal
    // would end before it. `report.csv` passes, while `out/report.csv` and `..` are refused.
    if (!name || name->empty() || *name == "." || *name == ".." ||
        name->find_first_of(std::string_view("/\0", 2)) != std::string::npos)
        return std::unexpected(wrong_type(command, "defaultPath", "a file name without a folder"));
    // The shared reader accepts both flags because they suit opening files, so saving has to turn
    // them down itself.
    if (dialog->multiple || dialog->directory)
        return std::unexpected(wrong_type(command, "options", "one file to save"));
    auto contents = required_text(*args, command, "contents");
    if (!contents) return std::unexpected(contents.error());
    // Counts bytes, not characters: exactly 67,108,864 still passes. Empty contents pass too.
    if (contents->size() > kMaxSavedFileBytes)
        return std::unexpected(std::string("The file is larger than 64 MiB"));
    // `name` refers into `dialog`, so this move has to stay after its last use.
    return SaveFileArgs{std::move(*dialog), std::move(*contents)};
}

// No paths gives null even when `multiple` is set, so the page must expect null as well as a list.
// Without `multiple`, only the first path is used.
std::string file_dialog_result_json(const std::vector<std::string>& paths, bool multiple) {
    if (paths.empty()) return "null";
    std::string out;
    if (!multiple) {
        append_json_string(out, paths.front());
        return out;
    }
    out += '[';
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (i) out += ',';
        append_json_string(out, paths[i]);
    }
    out += ']';
    return out;
}

// Unlike the file dialogs, a notification must have `options`; null counts as missing.
std::expected<NotificationArgs, std::string> parse_notification_args(std::string_view command,
                                                                     std::string_view args_json) {
    auto args = object_of(args_json);
    if (!args) return std::unexpected(args.error());
    const auto options = args->find("options");
    if (options == args->end() || options->is_null()) return std::unexpected(missing_key(command, "options"));
    if (!options->is_object()) return std::unexpected(wrong_type(command, "options", "an object"));
    NotificationArgs out;
    auto title = optional_text(*options, command, "title");
    auto body = optional_text(*options, command, "body");
    auto icon = optional_text(*options, command, "icon");
    for (const auto* r : {&title, &body, &icon})
        if (!*r) return std::unexpected(r->error());
    // A missing or null title becomes an empty string, whereas body and icon stay unset, so "not
    // given" remains distinct from empty for them.
    out.title = title->value_or("");
    out.body = *body;
    out.icon = *icon;
    return out;
}

std::expected<std::vector<NotificationArgs>, std::string> parse_notification_batch_args(std::string_view args_json) {
    auto args = object_of(args_json);
    if (!args) return std::unexpected(args.error());
    const auto list = args->find("notifications");
    if (list == args->end() || list->is_null()) return std::unexpected(missing_key("batch", "notifications"));
    if (!list->is_array()) return std::unexpected(wrong_type("batch", "notifications", "a sequence"));
    std::vector<NotificationArgs> out;
    for (const auto& item : *list) {
        // Wrapping the item as `options` and writing it back to text lets the single parser apply
        // the same rules. A null item is therefore reported as a missing `options` of `batch`. The
        // first bad item fails the whole batch, and an empty list gives an empty result.
        auto one = parse_notification_args("batch", json{{"options", item}}.dump());
        if (!one) return std::unexpected(one.error());
        out.push_back(std::move(*one));
    }
    return out;
}

}  // namespace vantrel::plugins
