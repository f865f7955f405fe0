// The page's modules import one another without a circle (a screen imports
// the paths, never the screen table that loads it), and its folders point down:
// shared parts never reach up into the screens that use them.
import { readdirSync, readFileSync } from "node:fs";
import { dirname, join, relative, resolve } from "node:path";
import ts from "typescript";
import { describe, expect, it } from "vitest";

const root = resolve(__dirname, "..");

function sourceFiles(dir: string): string[] {
  return readdirSync(dir, { withFileTypes: true }).flatMap((e) => {
    const path = join(dir, e.name);
    if (e.isDirectory()) return sourceFiles(path);
    return /\.tsx?$/.test(e.name) && !/\.test\.tsx?$/.test(e.name) ? [path] : [];
  });
}

/**
 * The modules a source names, read as the TypeScript compiler reads it: static imports and
 * re-exports, side-effect imports, and lazy `import()` with a plain or template string, so an
 * import in a comment or a string is none. An `import()` whose path is computed (a template with
 * a placeholder, a variable) cannot be followed: it comes back in `computed`, to be named.
 */
function moduleSpecifiers(fileName: string, text: string): { specifiers: string[]; computed: string[] } {
  const source = ts.createSourceFile(fileName, text, ts.ScriptTarget.Latest, true);
  const specifiers: string[] = [];
  const computed: string[] = [];
  const visit = (node: ts.Node) => {
    if ((ts.isImportDeclaration(node) || ts.isExportDeclaration(node)) && node.moduleSpecifier
      && ts.isStringLiteral(node.moduleSpecifier)) {
      specifiers.push(node.moduleSpecifier.text);
    } else if (ts.isCallExpression(node) && node.expression.kind === ts.SyntaxKind.ImportKeyword) {
      const [argument] = node.arguments;
      if (argument && ts.isStringLiteralLike(argument)) specifiers.push(argument.text);
      else computed.push(argument ? argument.getText(source) : "import()");
    }
    ts.forEachChild(node, visit);
  };
  visit(source);
  return { specifiers, computed };
}

/** Each module's relative imports, resolved to files. */
function importGraph(files: string[]): Map<string, string[]> {
  const known = new Set(files);
  const target = (from: string, specifier: string) => {
    const base = resolve(dirname(from), specifier);
    return [base, `${base}.ts`, `${base}.tsx`, join(base, "index.ts"), join(base, "index.tsx")].find((f) => known.has(f));
  };
  return new Map(files.map((f) => {
    const { specifiers } = moduleSpecifiers(f, readFileSync(f, "utf8"));
    return [f, specifiers.filter((s) => s.startsWith(".")).flatMap((s) => target(f, s) ?? [])];
  }));
}

/** The groups of modules that reach one another (Tarjan's strongly connected components), two or more strong. */
function importCircles(graph: Map<string, string[]>): string[][] {
  let next = 0;
  const index = new Map<string, number>();
  const low = new Map<string, number>();
  const stack: string[] = [];
  const onStack = new Set<string>();
  const circles: string[][] = [];
  const visit = (v: string) => {
    index.set(v, next);
    low.set(v, next++);
    stack.push(v);
    onStack.add(v);
    for (const w of graph.get(v) ?? []) {
      if (!index.has(w)) {
        visit(w);
        low.set(v, Math.min(low.get(v)!, low.get(w)!));
      } else if (onStack.has(w)) {
        low.set(v, Math.min(low.get(v)!, index.get(w)!));
      }
    }
    if (low.get(v) !== index.get(v)) return;
    const group: string[] = [];
    let w: string;
    do {
      w = stack.pop()!;
      onStack.delete(w);
      group.push(w);
    } while (w !== v);
    if (group.length > 1) circles.push(group.sort());
  };
  for (const v of graph.keys()) if (!index.has(v)) visit(v);
  return circles;
}

// The page's folders, lowest first. A module imports from its own folder or
// from a folder of a lower layer; folders of one layer do not import one
// another. "." is the files directly under src/.
const folderLayers: readonly (readonly string[])[] = [
  ["ipc"], // the command client and the contract generated from the back end
  ["lib"], // written forms, the calendar, labels, paths
  ["ui", "figures", "app"], // shared components; the figure functions; the error boundary and first paint
  ["session"], // what a signed-in session holds and loads
  ["assistants", "records"], // the assistants' parts; the record lists and dialogs
  ["layout"], // the frame around every screen
  ["auth", "account", "settings", "chat", "dashboard", "dataSources", "wardel"],
  ["onboarding"], // takes its steps from the dashboard and the data sources
  ["analysis"],
  ["workforce"], // shows its figures with the analysis screens' parts
  ["routes"], // the screen table
  [".", "test"], // the entry point; the tests' helpers
];

/** The folder of a module, named by its path under the source root. */
const folderOf = (path: string) => (path.includes("/") ? path.slice(0, path.indexOf("/")) : ".");

/** Every import that does not point down the layers, and every folder the table does not place. */
function layerFaults(graph: Map<string, string[]>, layers: readonly (readonly string[])[]): string[] {
  const rank = new Map(layers.flatMap((layer, i) => layer.map((folder) => [folder, i] as const)));
  const faults = new Set<string>();
  for (const [from, targets] of graph) {
    const own = folderOf(from);
    if (!rank.has(own)) faults.add(`${own}/ is in no layer`);
    for (const to of targets) {
      const other = folderOf(to);
      if (other === own || !rank.has(own) || !rank.has(other)) continue;
      if (rank.get(other)! >= rank.get(own)!) faults.add(`${from} imports ${to}: ${own}/ may not import ${other}/`);
    }
  }
  return [...faults].sort();
}

describe("folders that point down", () => {
  const layers = [["low"], ["mid", "side"], ["top"]];
  it.each([
    ["down, and within a folder", { "top/a": ["mid/b", "low/c", "top/d"], "mid/b": ["low/c"], "top/d": [] }, []],
    ["up", { "low/c": ["mid/b"] }, ["low/c imports mid/b: low/ may not import mid/"]],
    ["across one layer", { "mid/b": ["side/e"] }, ["mid/b imports side/e: mid/ may not import side/"]],
    ["from a folder in no layer", { "new/x": ["low/c"], "new/y": [] }, ["new/ is in no layer"]],
  ])("%s", (_what, edges, faults) => {
    expect(layerFaults(new Map(Object.entries(edges)), layers)).toEqual(faults);
  });

  it("the page's do", () => {
    const graph = importGraph(sourceFiles(root));
    const named = new Map([...graph].map(([f, targets]) => [relative(root, f), targets.map((t) => relative(root, t))]));
    expect(layerFaults(named, folderLayers)).toEqual([]);
  });

  it("the table names only folders the page has", () => {
    const folders = new Set(readdirSync(root, { withFileTypes: true }).filter((e) => e.isDirectory()).map((e) => e.name));
    expect(folderLayers.flat().filter((f) => f !== "." && !folders.has(f))).toEqual([]);
  });
});

describe("the modules a source names", () => {
  it.each([
    ["static, re-exported, side-effect and lazy", `import a from "./a";\nexport { b } from "./b";\nimport "./c.css";\nconst d = () => import("./d");`,
      ["./a", "./b", "./c.css", "./d"], []],
    ["a lazy import with a plain template", "const e = () => import(`./e`);", ["./e"], []],
    ["commented out, or inside a string", `// import x from "./x";\n/* import("./y") */\nconst z = 'import "./z"';`, [], []],
    ["a lazy import whose path is computed", "const screen = (name: string) => import(`./screens/${name}`);", [],
      ["`./screens/${name}`"]],
  ])("%s", (_what, text, specifiers, computed) => {
    expect(moduleSpecifiers("probe.ts", text)).toEqual({ specifiers, computed });
  });

  it("the page computes no import's path", () => {
    const computed = sourceFiles(root).flatMap((f) =>
      moduleSpecifiers(f, readFileSync(f, "utf8")).computed.map((c) => `${relative(root, f)}: import(${c})`));
    expect(computed).toEqual([]);
  });
});

describe("import circles", () => {
  it("finds a circle through a lazy import, and none in a chain", () => {
    const graph = new Map([["table", ["screen"]], ["screen", ["table"]], ["a", ["b"]], ["b", []]]);
    expect(importCircles(graph)).toEqual([["screen", "table"]]);
  });

  it("the page has none", () => {
    const circles = importCircles(importGraph(sourceFiles(root)));
    expect(circles.map((group) => group.map((f) => relative(root, f)))).toEqual([]);
  });
});
