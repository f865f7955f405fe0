#!/usr/bin/env python3
"""Fails when an include points up the layers or closes a cycle.

The sources stand in layers, lowest first (LAYERS). A file may include files of
its own folder and of any layer below its own, never one above: however the
include is spelled ("x.hpp" beside the file, "../commands/x.hpp",
<commands/x.hpp>), it is judged by the file it names. A root file stands in the
layer named for it, or else in the shell on top, so a low module cannot reach
the command table through a root file either. A folder or root file in no layer
is an error of its own: a new one is placed before it is used. Within the
sources, a unit (a header with its source file) never reaches itself again
through its includes.

    check_layers.py SRC_DIR
"""
import re
import sys
from pathlib import Path

# Lowest first. "name/" is a folder with everything under it; a bare name is a
# root file (its .hpp and .cpp); "." is every root file not named elsewhere. One
# layer holds one entry, or a group whose members may include one another.
LAYERS = [
    ["utf8", "hex", "app_config", "web_url", "error"],  # text and URL helpers, the build's settings, errors by kind
    "ipc/",             # argument decoding, replies, records' JSON forms, the router, the page bridge
    "database/",
    "records/",
    "event_table",      # the events the back end sends, with their record payloads
    "files/",
    "services/",        # clock, credential store, crypto, and the desktop behind interfaces
    "net/",
    "import/",
    "updater/",
    "plugins/",         # the page's opener, dialog and notification commands
    "assets/",
    "asset_server",
    "deep_link",
    "workforce/",
    "accounting/",
    "oauth/",
    "ai/",
    "knowledge_pack/",
    "local_model/",
    "compliance/",
    "xero/",
    "quickbooks/",
    "commands/",        # page-facing command bodies
    "platform/",        # the window (GTK, WebKit)
    [".", "tools/"],    # the shell: start-up, the command table, permissions, and the headless tools
]

INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*(["<])([^">]+)[">]', re.M)
SOURCES = (".hpp", ".cpp", ".h", ".hh", ".cc", ".ipp", ".inc")


def layer_map() -> tuple[dict[str, int], dict[str, int]]:
    folders: dict[str, int] = {}
    roots: dict[str, int] = {}
    for rank, layer in enumerate(LAYERS):
        for entry in [layer] if isinstance(layer, str) else layer:
            (folders if entry.endswith("/") else roots)[entry.rstrip("/")] = rank
    return folders, roots


FOLDERS, ROOTS = layer_map()


def place(rel: Path) -> tuple[str, int | None]:
    """The file's place (its folder, or the root file's name) and its layer."""
    if len(rel.parts) > 1:
        return rel.parts[0] + "/", FOLDERS.get(rel.parts[0])
    stem = rel.name.split(".")[0]
    if stem in ROOTS:
        return stem, ROOTS[stem]
    return ".", ROOTS.get(".")


def resolve(src: Path, including: Path, spelled: str, quoted: bool) -> Path | None:
    """The file under src an include names, as the compiler would find it: a quoted name beside
    the including file first, then from the source root (the only include folder of ours)."""
    candidates = ([including.parent / spelled] if quoted else []) + [src / spelled]
    for candidate in candidates:
        candidate = candidate.resolve()
        if candidate.is_file() and candidate.is_relative_to(src):
            return candidate.relative_to(src)
    return None  # a system or generated header


def main(src: Path) -> int:
    src = src.resolve()
    files = sorted(p for p in src.rglob("*") if p.is_file() and p.suffix in SOURCES)
    units: dict[str, set[str]] = {}
    problems = []
    unplaced = set()
    for path in files:
        rel = path.relative_to(src)
        here, rank = place(rel)
        if rank is None and here not in unplaced:
            unplaced.add(here)
            problems.append(f"{here} is in no layer: place it in LAYERS of {Path(__file__).name}")
        unit = str(rel.with_suffix(""))
        deps = units.setdefault(unit, set())
        for quote, spelled in INCLUDE.findall(path.read_text(encoding="utf-8", errors="replace")):
            target = resolve(src, path, spelled, quote == '"')
            if target is None:
                continue
            there, target_rank = place(target)
            upward = rank is not None and target_rank is not None and target_rank > rank
            if upward:
                as_written = f"<{spelled}>" if quote == "<" else f'"{spelled}"'
                named = str(target) if as_written == f'"{target}"' else f"{target} (as {as_written})"
                problems.append(f"{rel} includes {named}, which is above it")
            target_unit = str(target.with_suffix(""))
            if target_unit != unit:
                deps.add(target_unit)

    # Cycles between units, each reported once.
    state: dict[str, int] = {}
    stack: list[str] = []
    seen_cycles = set()

    def visit(unit: str) -> None:
        state[unit] = 1
        stack.append(unit)
        for dep in sorted(units.get(unit, ())):
            if state.get(dep) == 1:
                cycle = stack[stack.index(dep):]
                key = frozenset(cycle)
                if key not in seen_cycles:
                    seen_cycles.add(key)
                    problems.append("include cycle: " + " -> ".join(cycle + [dep]))
            elif dep not in state:
                visit(dep)
        stack.pop()
        state[unit] = 2

    sys.setrecursionlimit(10000)
    for unit in sorted(units):
        if unit not in state:
            visit(unit)

    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(Path(sys.argv[1])))
