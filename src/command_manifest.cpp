#include "command_manifest.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <string_view>
#include <vector>

#include "command_table.hpp"
#include "event_table.hpp"
#include "import/import_formats.hpp"
#include "import/import_words.hpp"
#include "import/mapping_rules.hpp"
#include "ipc/args.hpp"
#include "ipc/shape.hpp"
#include "permissions.hpp"

namespace vantrel {
namespace {

using nlohmann::ordered_json;

struct Described {
    const ipc::CommandEntry* entry;
    ipc::CommandShape shape;
};

struct DescribedEvent {
    std::string_view name;
    std::string payload;
};

struct Manifest {
    std::vector<Described> commands;
    std::vector<DescribedEvent> events;
    ipc::TypeCatalog catalog;
};

Manifest describe_table() {
    Manifest m;
    for (const auto& entry : command_table()) m.commands.push_back({&entry, entry.describe(m.catalog)});
    for (const auto& e : events::event_table()) m.events.push_back({e.name, e.payload(m.catalog)});
    return m;
}

std::string_view kind_of(const ipc::CommandEntry& entry) {
    switch (entry.dispatch) {
        case ipc::Dispatch::sync: return "sync";
        case ipc::Dispatch::host: return "host";
        case ipc::Dispatch::task: break;
    }
    return "task";
}

ordered_json fields_json(const std::vector<ipc::FieldShape>& fields) {
    ordered_json out = ordered_json::array();
    for (const auto& f : fields) out.push_back({{"key", f.key}, {"type", f.type}, {"optional", f.optional}});
    return out;
}

std::string ts_string(std::string_view text) { return nlohmann::json(std::string(text)).dump(); }

// A property name as written in a declaration: bare when it is an identifier.
std::string ts_key(std::string_view key) {
    const bool plain = !key.empty() && !std::isdigit(static_cast<unsigned char>(key[0])) &&
                       std::all_of(key.begin(), key.end(), [](char c) {
                           return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$';
                       });
    return plain ? std::string(key) : ts_string(key);
}

// `{ key: type; other?: type | null }`; optional values may be absent or null.
std::string object_type(const std::vector<ipc::FieldShape>& fields, std::string_view indent) {
    if (fields.empty()) return "Record<string, never>";
    std::string out = "{\n";
    for (const auto& f : fields) {
        out += std::string(indent) + "  " + ts_key(f.key) + (f.optional ? "?: " : ": ") + f.type;
        if (f.optional) out += " | null";
        out += ";\n";
    }
    return out + std::string(indent) + "}";
}

// `export interface Name extends Base { ... }`: the fields of an embedded record are its base's.
std::string interface_declaration(const ipc::RecordShape& record) {
    std::string out = "export interface " + record.name + " ";
    for (std::size_t i = 0; i < record.bases.size(); ++i) out += (i == 0 ? "extends " : ", ") + record.bases[i];
    if (record.bases.empty()) return out + object_type(record.fields, "");
    std::vector<ipc::FieldShape> own;
    std::ranges::copy_if(record.fields, std::back_inserter(own), [](const auto& f) { return f.from.empty(); });
    return out + " " + (own.empty() ? std::string("{}") : object_type(own, ""));
}

ordered_json money_words_json(const import::MoneyWords& names) {
    ordered_json out = {{"words", ordered_json::array()}, {"pairs", ordered_json::array()}};
    for (const auto word : names.words) out["words"].push_back(word);
    for (const auto& [first, second] : names.pairs) out["pairs"].push_back({first, second});
    return out;
}

// Each status word with what it says of the money, as normalisation reads it.
ordered_json payment_words_json() {
    ordered_json words = ordered_json::array();
    for (const auto& w : import::kPaymentWords) {
        const char* meaning = w.meaning == import::PaymentMeaning::not_made   ? "not_made"
                              : w.meaning == import::PaymentMeaning::refunded ? "refunded"
                              : w.meaning == import::PaymentMeaning::pending  ? "pending"
                              : w.meaning == import::PaymentMeaning::owed     ? "owed"
                              : w.meaning == import::PaymentMeaning::booked   ? "booked"
                                                                              : "made";
        words.push_back({{"word", w.word}, {"meaning", meaning}});
    }
    return words;
}

// The import mapping's rules, as normalisation refuses by them: the page checks a mapping with
// these and says what the command would say.
ordered_json import_mapping_json() {
    ordered_json roles = ordered_json::array();
    for (const auto& choice : import::kRoleChoices) roles.push_back({{"value", choice.value}, {"label", choice.label}});
    ordered_json required = ordered_json::array();
    for (const auto& r : import::kRequiredRoles) required.push_back({{"role", r.role}, {"phrase", r.phrase}});
    return {
        {"roles", std::move(roles)},
        {"ignoreRole", import::kIgnoreRole},
        {"requiredRoles", std::move(required)},
        {"pairRole", import::kPairRole},
        {"headerWords",
         {{"words", import::kHeaderWords},
          {"joinedWordLength", import::kJoinedWordLength},
          {"joinedPartLength", import::kJoinedPartLength}}},
        {"moneyOut", money_words_json(import::kMoneyOutWords)},
        {"moneyIn", money_words_json(import::kMoneyInWords)},
        {"components",
         {{"amountWord", import::kComponentAmountWord},
          {"typeWord", import::kComponentTypeWord},
          {"wholeWords", import::kWholeAmountWordList},
          {"pairs", import::kComponentPairs}}},
        {"numberedColumnPrefix", import::kNumberedColumnPrefix},
        {"paymentWords", payment_words_json()},
        {"placeholders", import::kPlaceholders},
        {"texts",
         {{"missingRoles", import::kMissingRolesText},
          {"severalColumns", import::kSeveralColumnsText},
          {"severalAmountColumns", import::kSeveralAmountColumnsText}}},
    };
}

}  // namespace

std::string command_manifest_json() {
    Manifest m = describe_table();
    ordered_json out;
    ordered_json commands = ordered_json::array();
    for (const auto& [entry, shape] : m.commands) {
        ordered_json c = {{"name", entry->name}, {"kind", kind_of(*entry)}};
        if (shape.args_unchecked) c["args"] = nullptr;
        else c["args"] = fields_json(shape.args);
        c["reply"] = shape.reply;
        commands.push_back(std::move(c));
    }
    out["commands"] = std::move(commands);
    ordered_json records = ordered_json::array();
    for (const auto& r : m.catalog.records()) {
        ordered_json record = {{"name", r.name}, {"fields", fields_json(r.fields)}};
        if (!r.bases.empty()) record["extends"] = r.bases;
        records.push_back(std::move(record));
    }
    out["records"] = std::move(records);
    ordered_json events = ordered_json::array();
    for (const auto& e : m.events) events.push_back({{"name", e.name}, {"payload", e.payload}});
    out["events"] = std::move(events);
    out["grants"] = ordered_json::array();
    for (const auto name : permissions::allowed_plugin_commands()) out["grants"].push_back(name);
    out["planned"] = ordered_json::array();
    for (const auto name : planned_commands()) out["planned"].push_back(name);
    out["import_extensions"] = ordered_json::array();
    for (const auto& format : import::kImportFormats) out["import_extensions"].push_back(std::string(format.extension));
    out["import_mapping"] = import_mapping_json();
    return out.dump(2) + "\n";
}

std::string command_manifest_typescript() {
    Manifest m = describe_table();
    std::string out =
        "// Written by vantrel-manifest from the back end's command table; edit the table, not this file:\n"
        "//   ninja -C build page-declarations\n\n";
    for (const auto& r : m.catalog.records()) out += interface_declaration(r) + "\n\n";

    out += "/** Each built command's argument object. */\nexport interface CommandArgs {\n";
    for (const auto& [entry, shape] : m.commands)
        out += "  " + ts_string(entry->name) + ": " +
               (shape.args_unchecked ? std::string("Record<string, unknown>") : object_type(shape.args, "  ")) +
               ";\n";
    out += "}\n\n/** Each built command's reply. */\nexport interface CommandReplies {\n";
    for (const auto& [entry, shape] : m.commands) out += "  " + ts_string(entry->name) + ": " + shape.reply + ";\n";
    out += "}\n\nexport type BuiltCommand = keyof CommandArgs;\n\n";

    out += "/** Each event the back end sends, with its payload. */\nexport interface EventPayloads {\n";
    for (const auto& e : m.events) out += "  " + ts_string(e.name) + ": " + e.payload + ";\n";
    out += "}\n\nexport type EventName = keyof EventPayloads;\n\n";

    out += "/** Application commands the page may name that are not built yet. */\nexport const PLANNED_COMMANDS = [\n";
    for (const auto name : planned_commands()) out += "  " + ts_string(name) + ",\n";
    out += "] as const;\n\nexport type PlannedCommand = (typeof PLANNED_COMMANDS)[number];\n\n";

    out += "/** Host commands the main window's page is granted (some not built yet). */\nexport const PAGE_GRANTS = [\n";
    for (const auto name : permissions::allowed_plugin_commands()) out += "  " + ts_string(name) + ",\n";
    out += "] as const;\n\nexport type GrantedHostCommand = (typeof PAGE_GRANTS)[number];\n\n";

    out += "/** The extensions `import_file` reads (in lower case; a file's matches in any letter case). */\n"
           "export const IMPORT_EXTENSIONS = [\n";
    for (const auto& format : import::kImportFormats) out += "  " + ts_string(format.extension) + ",\n";
    out += "] as const;\n\nexport type ImportExtension = (typeof IMPORT_EXTENSIONS)[number];\n\n";

    out += "/** The most characters the commands take of a text the owner types: a line (a name, a title) and notes. */\n"
           "export const TEXT_LIMITS = { line: " + std::to_string(ipc::kLineText.chars) +
           ", note: " + std::to_string(ipc::kNoteText.chars) + " } as const;\n\n";

    out += "/**\n"
           " * The rules `normalize_import` refuses a mapping by: the roles in the order offered, the words headers\n"
           " * are split into, the words of a bank's money-out and money-in headers, the words of a settlement's\n"
           " * amount columns by kind, the names of numbered columns and the refusal's texts (\"{needed}\",\n"
           " * \"{role}\" and \"{columns}\" filled in).\n"
           " */\n"
           "export const IMPORT_MAPPING_RULES = " +
           import_mapping_json().dump(2) + " as const;\n";
    return out;
}

}  // namespace vantrel
