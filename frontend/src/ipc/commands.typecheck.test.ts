// The generated declarations hold callers to the back end's table: `tsc`
// refuses a misspelt key, a missing argument object, an unknown command and a
// reply taken as another type, and accepts calls that match. No record the
// table declares is declared again by hand.
import { execFileSync } from "node:child_process";
import { readdirSync, readFileSync } from "node:fs";
import { join, resolve } from "node:path";
import { describe, expect, it } from "vitest";

const frontend = resolve(__dirname, "../..");

// One compiler run over every fixture; the files with errors are the answer.
function filesWithErrors(): string[] {
  let output = "";
  try {
    output = execFileSync(
      process.execPath,
      [join(frontend, "node_modules/typescript/bin/tsc"), "-p", join(frontend, "typecheck-fixtures")],
      { encoding: "utf8" },
    );
  } catch (failure) {
    output = String((failure as { stdout?: string }).stdout ?? "");
  }
  const files = new Set<string>();
  for (const line of output.split("\n")) {
    const match = /^typecheck-fixtures\/(\w+)\.ts\(/.exec(line);
    if (match) files.add(match[1]);
    else if (/error TS/.test(line)) files.add(`(elsewhere) ${line}`);
  }
  return [...files].sort();
}

describe("generated command declarations", () => {
  it(
    "refuse a wrong key, missing arguments, an unknown command and a wrong reply type; accept matching calls",
    () => {
      expect(filesWithErrors()).toEqual(["missingArgs", "wrongCommand", "wrongKey", "wrongReply", "wrongScreenReply"]);
    },
    120_000,
  );
});

describe("records of the table", () => {
  // A narrower view of one is a Pick<> of it, never a second declaration.
  it("are declared only in the generated file", () => {
    const generated = readFileSync(join(frontend, "src/ipc/commands.generated.ts"), "utf8");
    const records = [...generated.matchAll(/^export interface (\w+) /gm)].map((m) => m[1]);
    const copies: string[] = [];
    for (const file of sourceFiles(join(frontend, "src"))) {
      if (file.endsWith("commands.generated.ts")) continue;
      const text = readFileSync(file, "utf8");
      for (const name of records)
        if (new RegExp(`^export (interface ${name}\\b|type ${name}\\s*=\\s*\\{)`, "m").test(text)) copies.push(`${name} in ${file}`);
    }
    expect(copies).toEqual([]);
  });
});

function sourceFiles(dir: string): string[] {
  return readdirSync(dir, { withFileTypes: true }).flatMap((e) =>
    e.isDirectory() ? sourceFiles(join(dir, e.name)) : /\.tsx?$/.test(e.name) ? [join(dir, e.name)] : [],
  );
}
