// The page's modules import one another without a circle: a screen imports
// the paths, never the screen table that loads it.
import { readdirSync, readFileSync } from "node:fs";
import { dirname, join, relative, resolve } from "node:path";
import { describe, expect, it } from "vitest";

const root = resolve(__dirname, "..");

function sourceFiles(dir: string): string[] {
  return readdirSync(dir, { withFileTypes: true }).flatMap((e) => {
    const path = join(dir, e.name);
    if (e.isDirectory()) return sourceFiles(path);
    return /\.tsx?$/.test(e.name) && !/\.test\.tsx?$/.test(e.name) ? [path] : [];
  });
}

// Static imports and re-exports, side-effect imports and lazy `import()` all count.
const importPattern = /(?:import|export)\s[^'"]*?from\s+["']([^"']+)["']|import\(\s*["']([^"']+)["']\s*\)|import\s+["']([^"']+)["']/g;

/** Each module's relative imports, resolved to files. */
function importGraph(files: string[]): Map<string, string[]> {
  const known = new Set(files);
  const target = (from: string, specifier: string) => {
    const base = resolve(dirname(from), specifier);
    return [base, `${base}.ts`, `${base}.tsx`, join(base, "index.ts"), join(base, "index.tsx")].find((f) => known.has(f));
  };
  return new Map(files.map((f) => {
    const specifiers = [...readFileSync(f, "utf8").matchAll(importPattern)].map((m) => m[1] ?? m[2] ?? m[3]);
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
