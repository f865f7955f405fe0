#!/usr/bin/env python3
"""Fails when an include points up the layers or closes a cycle.

Page-facing code (command bodies, the command table, the shell that starts the
program, its tools and the window) sits on top; the subsystems below it never
include it. Within the sources, a unit (a header with its source file) never
reaches itself again through its includes.

    check_layers.py SRC_DIR
"""
import re
import sys
from pathlib import Path

# Modules that only the top may include.
UPPER_MODULES = {"commands"}
UPPER_FILES = {"command_table.hpp", "command_manifest.hpp", "lib.hpp", "app_setup.hpp", "http_host.hpp"}
# Where those may be included from: the page-facing layer itself and the shell above it.
TOP = {"commands", "tools", "platform", "."}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def module_of(rel: Path) -> str:
    return rel.parts[0] if len(rel.parts) > 1 else "."


def main(src: Path) -> int:
    files = sorted(p for p in src.rglob("*") if p.suffix in (".hpp", ".cpp", ".h"))
    units: dict[str, set[str]] = {}
    problems = []
    for path in files:
        rel = path.relative_to(src)
        unit = str(rel.with_suffix(""))
        deps = units.setdefault(unit, set())
        for target in INCLUDE.findall(path.read_text(encoding="utf-8", errors="replace")):
            if not (src / target).exists():
                continue  # a system or generated header
            target_rel = Path(target)
            upper = module_of(target_rel) in UPPER_MODULES or str(target_rel) in UPPER_FILES
            if upper and module_of(rel) not in TOP:
                problems.append(f"{rel} includes {target}, which is above it")
            target_unit = str(target_rel.with_suffix(""))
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
