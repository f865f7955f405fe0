#!/usr/bin/env python3
"""Fails when an include points up the layers or closes a cycle, when the sources reach the
tests, or when a release program links a test-only endpoint.

The sources stand in layers, lowest first (LAYERS). A file may include files of its own folder and
of any layer below its own, never one above: however the include is spelled ("x.hpp" beside the
file, "../commands/x.hpp", <commands/x.hpp>, a macro, a digraph, a continued line), it is judged
by the file the compiler opens for it. A root file stands in the layer named for it, or else in
the shell on top, so a low module cannot reach the command table through a root file either. A
folder or root file in no layer is an error of its own: a new one is placed before it is used.
Within the sources, a unit (a header with its source file) never reaches itself again through its
includes. Nothing under the sources includes the tests or the test framework (ALLOWED_TEST_CODE
names the one exception), and no program of the release (RELEASE_PROGRAMS, wherever the build puts
them; one the build does not make is an error) links an object built with a test-only endpoint
(TEST_ENDPOINTS), its own or one of a static or shared library it links.

The includes are the compiler's own: every translation unit is preprocessed with -H, which lists
each file it opens with its depth, so an include in a comment, in a branch the preprocessor drops
or inside a string is no include, and one that a macro names is. Every file of the sources is
also preprocessed on its own, once for each unit that reaches it, with that unit's whole command
and the macros it has defined where it first opens the file (units that agree on the command and
on the macros the file's own directives name count once), so that an include skipped in a
translation unit (the file was already there) is still seen from the file that writes it, and a
branch the includer decides (a macro it defines before the include) goes as it goes in every unit
that opens the file, not only in the first.

    check_layers.py --build BUILD_DIR SRC_DIR [--release NAME,...]
                                                the build's own compile commands (after the build);
                                                --release names the release programs
    check_layers.py SRC_DIR                     a small tree with no build: each file on its own,
                                                with SRC_DIR as the include folder
"""
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile
from concurrent.futures import ProcessPoolExecutor, ThreadPoolExecutor
from dataclasses import dataclass, field
from pathlib import Path

# Lowest first. "name/" is a folder with everything under it; a bare name is a root file (its
# .hpp and .cpp); "." is every root file not named elsewhere. One layer holds one entry, or a
# group whose members may include one another.
LAYERS = [
    ["utf8", "json_string", "hex", "app_config", "web_url", "error"],  # text, JSON string and URL helpers, the build's settings, errors by kind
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

# The one reach from the sources into the tests: the headless host with its clock pinned keeps
# its secrets in the tests' in-memory credential store. It holds for that program's build of the
# file only, which is no release program.
ALLOWED_TEST_CODE = {("tools/vantrel_invoke.cpp", "tests/unit/credential_test_support.hpp", "vantrel-invoke-fixed-clock")}
# The test framework's headers, wherever they are installed.
TEST_FRAMEWORK = ("gtest", "gmock")
# What aims a program at loopback fakes: the headers that read the test endpoints from the
# environment, and the definitions that switch them (or a pinned clock, or a test update feed) on.
TEST_ENDPOINTS = ("tools/test_endpoints.hpp", "tools/accounting_test_endpoints.hpp")
TEST_DEFINITIONS = ("VANTREL_TEST_ENDPOINTS", "VANTREL_TEST_CLOCK", "VANTREL_UPDATER_TEST_FEED")
# The programs the release ships, by target name: the tests' and benchmarks' own programs are
# other targets. Named rather than found by where they land, so a program given a folder of its own
# stays under the rule, and one renamed or dropped is said.
RELEASE_PROGRAMS = ("embed-assets", "vantrel", "vantrel-http-host", "vantrel-invoke", "vantrel-manifest")

SOURCES = (".hpp", ".cpp", ".h", ".hh", ".cc", ".cxx", ".hxx", ".ipp", ".inc", ".inl", ".tpp", ".def")
UNITS = (".cpp", ".cc", ".cxx")
# Only to show how an include was written, next to the compiler's verdict on what it opened.
WRITTEN = re.compile(r'^[ \t]*#[ \t]*include[ \t]*(["<])([^">]+)[">]', re.M)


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


@dataclass
class Unit:
    """One run of the preprocessor: a translation unit of the build, or a file on its own."""
    file: Path
    argv: list[str]
    cwd: Path
    target: str | None = None          # the build target whose object this is
    obj: Path | None = None
    edges: list[tuple[Path, Path]] = field(default_factory=list)
    reached: set[Path] = field(default_factory=set)
    error: str = ""


def without_outputs(argv: list[str]) -> list[str]:
    """The compile command without its object and dependency file."""
    out: list[str] = []
    skip = 0
    for arg in argv:
        if skip:
            skip -= 1
            continue
        if arg in ("-o", "-MF", "-MT", "-MQ"):
            skip = 1
            continue
        if arg in ("-c", "-MD", "-MMD") or arg.startswith(("-o", "-MF", "-MT", "-MQ")) and len(arg) > 3:
            continue
        out.append(arg)
    return out


def preprocessor_argv(argv: list[str], source: str, alone: Path | None = None,
                      context: Path | None = None) -> list[str]:
    """The compile command turned into a run that only lists includes: no object, no dependency
    file, a missing (generated) header taken as empty, and optionally another file in place of
    the source, read as C++, after a header of the macros defined where a unit opens it."""
    out: list[str] = []
    for arg in without_outputs(argv):
        out += ["-x", "c++", str(alone)] if alone and arg == source else [arg]
    if context is not None:
        out += ["-include", str(context)]
    return out + ["-M", "-MG", "-H", "-fdirectives-only"]


def project_only(argv: list[str], roots: tuple[Path, ...]) -> list[str]:
    """A compile command cut down to the project's own headers: its definitions and language
    standard, and only the include folders under roots; no system folders."""
    out = [argv[0], "-nostdinc", "-nostdinc++"]
    i = 1
    while i < len(argv):
        arg = argv[i]
        flag = next((f for f in ("-I", "-iquote", "-isystem") if arg.startswith(f)), None)
        if flag:
            folder = arg[len(flag):] or (argv[i + 1] if i + 1 < len(argv) else "")
            i += 1 if arg != flag else 2
            if any(Path(os.path.realpath(folder)).is_relative_to(r) for r in roots):
                out += [flag, folder]
            continue
        if arg.startswith(("-D", "-U", "-std=")):
            out.append(arg)
        i += 1
    return out


def preprocess(unit: Unit, argv: list[str]) -> None:
    run = subprocess.run(argv, cwd=unit.cwd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                         text=True, errors="replace")
    stack = [unit.file]
    for line in run.stderr.splitlines():
        m = re.match(r"^(\.+) (.*)$", line)
        if not m:
            continue
        depth = len(m.group(1))
        path = Path(os.path.realpath(unit.cwd / m.group(2)))
        del stack[depth:]
        unit.edges.append((stack[-1], path))
        unit.reached.add(path)
        stack.append(path)
    if run.returncode != 0:
        unit.error = next((l for l in run.stderr.splitlines() if "error" in l), run.stderr.strip())


class Sources:
    def __init__(self, src: Path, build: Path | None = None):
        self.src = src
        self.tests = src.parent / "tests"
        self.files = sorted(p.resolve() for p in src.rglob("*") if p.is_file() and p.suffix in SOURCES)
        # The folders whose own names say nothing of what a file in them is: a checkout (or a
        # build) may well sit under a folder called gmock. The build first, which may lie inside.
        self.homes = tuple(r for r in (build, src.parent) if r is not None)

    def own_parts(self, path: Path) -> tuple[str, ...]:
        """The path's folders and name below the checkout or the build, where it lies in one."""
        home = next((h for h in self.homes if path.is_relative_to(h)), None)
        return path.relative_to(home).parts if home else path.parts

    def is_test_framework(self, path: Path) -> bool:
        return any(part in TEST_FRAMEWORK for part in self.own_parts(path))

    def rel(self, path: Path) -> Path | None:
        return path.relative_to(self.src) if path.is_relative_to(self.src) else None

    def shown(self, path: Path) -> str:
        """A file as a reader finds it: under the sources, the tests, or the framework's folder."""
        if path.is_relative_to(self.src):
            return str(path.relative_to(self.src))
        if path.is_relative_to(self.tests):
            return str(Path("tests") / path.relative_to(self.tests))
        parts = self.own_parts(path)
        for i, part in enumerate(parts):
            if part in TEST_FRAMEWORK:
                return "<" + "/".join(parts[i:]) + ">"
        return str(path)

    def written(self, including: Path, target: Path) -> str | None:
        """How the including file spells the include that opened target, where it spells it
        plainly; None when only the preprocessor can tell (a macro, a continued line)."""
        text = including.read_text(encoding="utf-8-sig", errors="replace")
        for quote, spelled in WRITTEN.findall(text):
            candidates = ([including.parent / spelled] if quote == '"' else []) + [self.src / spelled]
            for candidate in candidates:
                if candidate.is_file():
                    if candidate.resolve() == target:
                        return f"<{spelled}>" if quote == "<" else f'"{spelled}"'
                    break
        return None


def judge(sources: Sources, units: list[Unit]) -> list[str]:
    problems: list[str] = []
    unplaced = set()
    for path in sources.files:
        here, rank = place(sources.rel(path))
        if rank is None and here not in unplaced:
            unplaced.add(here)
            problems.append(f"{here} is in no layer: place it in LAYERS of {Path(__file__).name}")

    for unit in units:
        if unit.error and unit.target is not None:
            problems.append(f"{sources.shown(unit.file)} does not preprocess ({unit.target}): {unit.error}")

    # Each include once, in the order the compiler first met it.
    edges: dict[tuple[Path, Path], set[str | None]] = {}
    for unit in units:
        for edge in unit.edges:
            edges.setdefault(edge, set()).add(unit.target)

    deps: dict[str, set[str]] = {}
    upward: list[str] = []
    test_code: list[str] = []
    for (including, included), targets in sorted(edges.items(), key=lambda e: str(e[0][0])):
        rel = sources.rel(including)
        if rel is None:
            continue  # only what the sources write is judged here
        unit_name = str(rel.with_suffix(""))
        deps.setdefault(unit_name, set())
        target_rel = sources.rel(included)
        if target_rel is None:
            if included.is_relative_to(sources.tests) or sources.is_test_framework(included):
                shown = sources.shown(included)
                if all((str(rel), shown, t) in ALLOWED_TEST_CODE for t in targets):
                    continue
                what = "the test framework" if sources.is_test_framework(included) else "test code"
                test_code.append(f"{rel} includes {shown}, which is {what}")
            continue
        _, rank = place(rel)
        _, target_rank = place(target_rel)
        if rank is not None and target_rank is not None and target_rank > rank:
            spelled = sources.written(including, included)
            named = str(target_rel) if spelled in (None, f'"{target_rel}"') else f"{target_rel} (as {spelled})"
            upward.append(f"{rel} includes {named}, which is above it")
        target_unit = str(target_rel.with_suffix(""))
        if target_unit != unit_name:
            deps[unit_name].add(target_unit)
    problems += list(dict.fromkeys(upward)) + list(dict.fromkeys(test_code))

    # Cycles between units, each reported once.
    state: dict[str, int] = {}
    stack: list[str] = []
    seen_cycles = set()

    def visit(unit: str) -> None:
        state[unit] = 1
        stack.append(unit)
        for dep in sorted(deps.get(unit, ())):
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
    for unit in sorted(deps):
        if unit not in state:
            visit(unit)
    return problems


def run_all(jobs: list[tuple[Unit, list[str]]]) -> None:
    workers = int(os.environ.get("VANTREL_BUILD_JOBS") or 0) or os.cpu_count() or 1
    with ThreadPoolExecutor(workers) as pool:
        list(pool.map(lambda job: preprocess(*job), jobs))


def reachers_of(units: list[Unit]) -> dict[Path, list[Unit]]:
    """Each file the units open, with every unit that opens it (by object, then file)."""
    reachers: dict[Path, list[Unit]] = {}
    for unit in sorted(units, key=lambda u: (str(u.obj), str(u.file))):
        for path in unit.reached:
            reachers.setdefault(path, []).append(unit)
    return reachers


LINE_MARKER = re.compile(r'^# \d+ "((?:[^"\\]|\\.)*)"((?: \d)*)$')
DIRECTIVE_LINE = re.compile(r"^#.*$", re.M)
DEFINITION = re.compile(r"^#(define|undef) ([A-Za-z_]\w*)")
IDENTIFIER = re.compile(r"[A-Za-z_]\w*")
# The directives that decide which files a file includes, digraph and all.
DECIDING = re.compile(r"^[ \t]*(?:#|%:)[ \t]*(?:if|ifdef|ifndef|elif|elifdef|elifndef|include|include_next|import)\b(.*)$", re.M)


def deciding_names(path: Path) -> set[str]:
    """The names in the directives of a file that decide what it includes: a macro a context
    defines matters to the file's includes only when one of these (or a macro they expand to)
    names it."""
    text = path.read_text(encoding="utf-8-sig", errors="replace").replace("\\\n", "")
    return {name for line in DECIDING.findall(text) for name in IDENTIFIER.findall(line)}


@dataclass
class Context:
    """Where a unit opens a file: the unit, and the macros the files have defined by then."""
    unit: Unit
    defines: dict[str, str]


def walk_entries(argv: list[str], cwd: Path, paths: set[Path]):
    """The unit preprocessed in full, giving each of paths where the unit first opens it, with
    the macros the files (not the compiler or the command line) have defined and not undefined
    by then, by name."""
    run = subprocess.run(without_outputs(argv) + ["-E", "-dD", "-w"], cwd=cwd,
                         capture_output=True, text=True, errors="replace")
    defines: dict[str, str] = {}
    opened: set[Path] = set()
    in_files = False
    for line in DIRECTIVE_LINE.findall(run.stdout):
        if line.startswith(("#define ", "#undef ")):
            m = DEFINITION.match(line)
            if in_files and m:
                if m.group(1) == "define":
                    defines[m.group(2)] = line
                else:
                    defines.pop(m.group(2), None)
            continue
        m = LINE_MARKER.match(line)
        if not m:
            continue
        name = m.group(1)
        in_files = not (name.startswith("<") and name.endswith(">"))
        if not in_files or "1" not in m.group(2).split():
            continue
        path = Path(os.path.realpath(cwd / re.sub(r"\\(.)", r"\1", name)))
        if path in paths and path not in opened:
            opened.add(path)
            yield path, defines


def deciding_macros(names: set[str], defines: dict[str, str]) -> tuple[str, ...]:
    """The definitions of the macros among names, and of those their bodies name in turn."""
    relevant, pending = set(), [n for n in names if n in defines]
    while pending:
        name = pending.pop()
        if name not in relevant:
            relevant.add(name)
            pending += [n for n in IDENTIFIER.findall(defines[name]) if n in defines]
    return tuple(sorted(defines[n] for n in relevant))


def entry_keys(argv: list[str], cwd: Path, names: dict[Path, set[str]]) -> list[tuple[Path, tuple[str, ...]]]:
    """For each file of names the unit opens, what of its context can sway the file's includes."""
    return [(path, deciding_macros(names[path], defines)) for path, defines in walk_entries(argv, cwd, set(names))]


def entry_defines(argv: list[str], cwd: Path, paths: set[Path]) -> dict[Path, dict[str, str]]:
    return {path: dict(defines) for path, defines in walk_entries(argv, cwd, paths)}


def entry_contexts(wanted: dict[Path, list[Unit]]) -> dict[Path, list[Context]]:
    """For each wanted file, the macros each of its units has defined (and not undefined) where it
    first opens the file, to be read before the file on its own: a header whose includes hang on
    a macro its includer sets goes the way it goes in each unit, not only in one. Contexts that
    agree on the command (bar its source) and on every macro the file's deciding directives name
    (with those the macros name) sway the file alike, and count once: the first unit's. The
    unit's own command supplies the predefined and command-line macros again, so only those the
    files define are kept."""
    by_unit: dict[int, tuple[Unit, set[Path]]] = {}
    for path, units in wanted.items():
        for unit in units:
            by_unit.setdefault(id(unit), (unit, set()))[1].add(path)
    units = sorted((u for u, _ in by_unit.values()), key=lambda u: (str(u.obj), str(u.file)))
    if not units:
        return {}
    names = {path: deciding_names(path) for path in wanted}
    workers = int(os.environ.get("VANTREL_BUILD_JOBS") or 0) or os.cpu_count() or 1
    # Reading a unit's whole preprocessed text is Python's work, so it runs in processes. First
    # what sways each file in each unit; then the whole context of the first unit of each kind.
    with ProcessPoolExecutor(workers) as pool:
        keys = pool.map(entry_keys, *zip(*[(u.argv, u.cwd, {p: names[p] for p in by_unit[id(u)][1]}) for u in units]))
        chosen: dict[Path, dict[tuple, Unit]] = {path: {} for path in wanted}
        for unit, found in zip(units, keys):
            command = (str(unit.cwd), *(a for a in without_outputs(unit.argv)
                                        if os.path.realpath(unit.cwd / a) != str(unit.file)))
            for path, macros in found:
                chosen[path].setdefault((command, macros), unit)
        wanted_of: dict[int, set[Path]] = {}
        for path, kinds in chosen.items():
            for unit in kinds.values():
                wanted_of.setdefault(id(unit), set()).add(path)
        firsts = [u for u in units if id(u) in wanted_of]
        defines = dict(zip(map(id, firsts), pool.map(entry_defines, *zip(*[(u.argv, u.cwd, wanted_of[id(u)])
                                                                          for u in firsts])))) if firsts else {}
    return {path: [Context(unit, defines[id(unit)][path]) for unit in kinds.values()]
            for path, kinds in chosen.items()}


def alone_jobs(sources: Sources, done: list[Unit], command_for, scratch: Path) -> list[tuple[Unit, list[str]]]:
    """Every file of the sources that is not a translation unit already, on its own, once in the
    context of each unit that opens it (where they differ for it), or with the command of
    command_for where none does."""
    compiled = {u.file for u in done}
    reachers = reachers_of(done)
    pending = [p for p in sources.files if p not in compiled]
    contexts = entry_contexts({p: reachers[p] for p in pending if p in reachers})
    jobs = []
    for path in pending:
        for i, context in enumerate(contexts.get(path) or [None]):
            argv, source, cwd = command_for(path, context.unit if context else None)
            if source not in argv:
                argv = argv + [source]
            header = None
            if context is not None:
                header = scratch / f"context-{len(jobs)}-{i}-{path.name}.h"
                header.write_text("".join(line + "\n" for line in context.defines.values()), encoding="utf-8")
            jobs.append((Unit(path, [], cwd), preprocessor_argv(argv, source, alone=path, context=header)))
    return jobs


def check_tree(src: Path) -> list[str]:
    sources = Sources(src)
    compiler = os.environ.get("CXX", "c++")
    units: list[Unit] = []

    def command_for(path: Path, _reacher: Unit | None = None):
        return [compiler, "-std=c++23", f"-I{src}", str(path)], str(path), src

    jobs = []
    for path in sources.files:
        if path.suffix in UNITS:
            argv, source, cwd = command_for(path)
            jobs.append((Unit(path, argv, cwd), preprocessor_argv(argv, source)))
    run_all(jobs)
    units = [j[0] for j in jobs]
    with tempfile.TemporaryDirectory() as scratch:
        alone = alone_jobs(sources, units, command_for, Path(scratch))
        run_all(alone)
    return judge(sources, units + [j[0] for j in alone])


def ninja(build: Path, *args: str) -> str:
    return subprocess.run(["ninja", "-C", str(build), *args], capture_output=True, text=True, check=True).stdout


# A library this build makes that a program links: a static archive, or a shared library under
# its linking name or a versioned one (libx.so, libx.so.1, libx.so.1.0).
LIBRARY = re.compile(r"\.(a|so(\.\d+)*)$")


def link_inputs(build: Path, output: str) -> list[str]:
    """The explicit and implicit inputs of the edge that makes output, as `ninja -t query` lists
    them under "input:"; not its order-only inputs, and not its "outputs:", which are what is
    made from it (a generator's output, a library that links this one), never part of it."""
    inputs: list[str] = []
    section = ""
    for line in ninja(build, "-t", "query", output).splitlines():
        if not line.startswith("    "):
            # "target:" at the margin, then "  input: RULE", "  outputs:" and the like.
            section = line.strip().split(":", 1)[0] if line.startswith("  ") else ""
            continue
        path = line.strip()
        if section == "input" and not path.startswith("||"):
            inputs.append(path.removeprefix("| "))
    return inputs


def linked_objects(build: Path, program: str) -> list[str]:
    """The objects a program's link takes: its own, and those of the libraries of this build it
    links, static and shared alike (a shared library's objects run in the program as its own
    do), followed through the libraries they link in turn."""
    objects: list[str] = []
    pending, seen = [program], set()
    while pending:
        output = pending.pop()
        if output in seen:
            continue
        seen.add(output)
        for path in link_inputs(build, output):
            if path.endswith(".o"):
                objects.append(path)
            elif LIBRARY.search(path) and not os.path.isabs(path):
                pending.append(path)
    return objects


# The edge that links an executable names its target: CXX_EXECUTABLE_LINKER__<target>_<config>.
EXECUTABLE_LINK = re.compile(r"^(?:C|CXX)_EXECUTABLE_LINKER__(.+)_[^_]*$")


def release_programs(build: Path, names: tuple[str, ...]) -> tuple[dict[str, str], list[str]]:
    """Where the build puts each named program (whatever folder it was given), and the names it
    makes no program of."""
    outputs: dict[str, str] = {}
    for line in ninja(build, "-t", "targets", "all").splitlines():
        output, _, rule = line.partition(": ")
        m = EXECUTABLE_LINK.match(rule.strip())
        if m and m.group(1) in names:
            outputs[m.group(1)] = output
    return outputs, [n for n in names if n not in outputs]


def recorded_deps(build: Path) -> dict[Path, set[Path]]:
    """Every file each object's compilation read, as the compiler reported it to the build (the
    objects whose record is current only)."""
    deps: dict[Path, set[Path]] = {}
    current: set[Path] | None = None
    for line in ninja(build, "-t", "deps").splitlines():
        if line.startswith("    "):
            if current is not None:
                current.add(Path(os.path.realpath(build / line.strip())))
        elif line.strip():
            obj, _, state = line.partition(": #deps")
            current = set() if state.rstrip().endswith("(VALID)") else None
            if current is not None:
                deps[Path(os.path.normpath(build / obj))] = current
    return deps


def check_build(build: Path, src: Path, release: tuple[str, ...] = RELEASE_PROGRAMS) -> list[str]:
    sources = Sources(src, build)
    entries = json.loads((build / "compile_commands.json").read_text(encoding="utf-8"))
    by_object: dict[Path, Unit] = {}
    jobs = []
    for entry in entries:
        argv = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
        cwd = Path(entry["directory"])
        file = Path(os.path.realpath(cwd / entry["file"]))
        obj = Path(os.path.normpath(cwd / argv[argv.index("-o") + 1])) if "-o" in argv else None
        target = None
        if obj is not None and (m := re.search(r"CMakeFiles/([^/]+)\.dir/", str(obj))):
            target = m.group(1)
        unit = Unit(file, argv, cwd, target, obj)
        if obj is not None:
            by_object[obj] = unit
        if sources.rel(file) is not None:
            jobs.append((unit, preprocessor_argv(argv, entry["file"]), entry["file"]))

    outputs, unbuilt = release_programs(build, release)
    programs = {p: [Path(os.path.normpath(build / o)) for o in linked_objects(build, output)]
                for p, output in sorted(outputs.items())}
    in_jobs = {id(j[0]) for j in jobs}
    for objects in programs.values():
        for obj in objects:
            unit = by_object.get(obj)
            if unit is not None and id(unit) not in in_jobs and unit.file.suffix in UNITS:
                in_jobs.add(id(unit))
                source = next(a for a in unit.argv if os.path.realpath(unit.cwd / a) == str(unit.file))
                jobs.append((unit, preprocessor_argv(unit.argv, source), source))
    # A translation unit is first read with the project's own headers only, which is quick; when
    # that fails, or the files it opens are not exactly the project's files its compilation read in
    # the build (a system header decided otherwise), or that compilation read the test framework,
    # it is read again with its whole command.
    roots = (src.parent, build)
    recorded = recorded_deps(build)

    def in_project(path: Path) -> bool:
        return any(path.is_relative_to(r) for r in roots)

    run_all([(unit, preprocessor_argv(project_only(unit.argv, roots) + [source], source))
             for unit, _, source in jobs if unit.obj in recorded])
    again = []
    for unit, argv, _ in jobs:
        read = recorded.get(unit.obj)
        if read is not None and not unit.error and not any(sources.is_test_framework(p) for p in read) \
                and {p for p in read if in_project(p)} == unit.reached | {unit.file}:
            unit.reached = read
        else:
            unit.edges, unit.reached, unit.error = [], set(), ""
            again.append((unit, argv))
    run_all(again)
    units = [j[0] for j in jobs]

    # The files no translation unit opens first, each with the command of a unit that reaches it,
    # or else of the first unit of the sources.
    fallback = next(u for u in sorted(units, key=lambda u: str(u.obj)) if sources.rel(u.file) is not None)

    # Each with the whole command, system headers and all: a branch that a system header decides
    # (`#ifndef __cpp_lib_expected`) must go on its own as it goes in the build, or an include the
    # compiler never opens would be judged, and one it does open missed.
    def command_for(path: Path, reacher: Unit | None):
        unit = reacher or fallback
        source = next(a for a in unit.argv if os.path.realpath(unit.cwd / a) == str(unit.file))
        return unit.argv, source, unit.cwd

    with tempfile.TemporaryDirectory() as scratch:
        alone = alone_jobs(sources, units, command_for, Path(scratch))
        run_all(alone)
    problems = judge(sources, units + [j[0] for j in alone])
    problems += [f"release program {name} is not in the build: make it, or take it out of the release list"
                 for name in unbuilt]

    for program, objects in programs.items():
        for obj in objects:
            unit = by_object.get(obj)
            if unit is None:
                continue
            shown = f"{obj.relative_to(build)}"
            defined = [d for d in TEST_DEFINITIONS for a in unit.argv if a == f"-D{d}" or a.startswith(f"-D{d}=")]
            for d in dict.fromkeys(defined):
                problems.append(f"release program {program} links {shown}, built with {d}")
            # The framework once per object, by the header the project's file opens, not each of
            # the many it opens in turn.
            framework = sorted({sources.shown(b) for a, b in unit.edges
                                if sources.is_test_framework(b) and not sources.is_test_framework(a)}) \
                or sorted(sources.shown(p) for p in unit.reached if sources.is_test_framework(p))[:1]
            for path in sorted(unit.reached):
                rel = sources.rel(path)
                if (rel is not None and str(rel) in TEST_ENDPOINTS) or path.is_relative_to(sources.tests):
                    problems.append(f"release program {program} links {shown}, which includes {sources.shown(path)}")
            problems += [f"release program {program} links {shown}, which includes {f}" for f in framework]
    return problems


def main(argv: list[str]) -> int:
    release = RELEASE_PROGRAMS
    if len(argv) == 5 and argv[3] == "--release":
        release = tuple(n for n in argv[4].split(",") if n)
        argv = argv[:3]
    if len(argv) == 3 and argv[0] == "--build":
        build = Path(argv[1]).resolve()
        missing = [n for n in ("build.ninja", "compile_commands.json") if not (build / n).is_file()]
        if missing:
            print(f"{build} is no Ninja build folder with its compile commands (no {', '.join(missing)})",
                  file=sys.stderr)
            return 2
        problems = check_build(build, Path(argv[2]).resolve(), release)
    elif len(argv) == 1:
        problems = check_tree(Path(argv[0]).resolve())
    else:
        print(__doc__, file=sys.stderr)
        return 2
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
