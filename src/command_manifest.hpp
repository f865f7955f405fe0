#pragma once
// The command table as the page sees it, written out for tools and for the
// page's own type checking: every command with its argument keys in declared
// order (type, optional or not) and its reply type, the records, the events
// with their payloads, the page's grants, the commands planned but not built, the file
// extensions an import reads and the rules of an import's column mapping.

#include <string>

namespace vantrel {

// {"commands":[{"name","kind","args":[{"key","type","optional"}],"reply"}],
//  "records":[{"name","fields":[...]}],"events":[{"name","payload"}],"grants":[...],"planned":[...],
//  "import_extensions":[...],"import_mapping":{"roles","requiredRoles","moneyOut","moneyIn",...}}
std::string command_manifest_json();

// The same as TypeScript declarations for the page (frontend/src/ipc/commands.generated.ts).
std::string command_manifest_typescript();

}  // namespace vantrel
