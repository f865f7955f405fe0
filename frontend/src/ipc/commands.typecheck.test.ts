// The generated declarations hold callers to the back end's table: `tsc`
// refuses a misspelt key, an unknown command and a wrong reply type, and
// accepts calls that match.
import { execFileSync } from "node:child_process";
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
    "refuse a wrong key, an unknown command and a wrong reply type; accept matching calls",
    () => {
      expect(filesWithErrors()).toEqual(["wrongCommand", "wrongKey", "wrongReply"]);
    },
    120_000,
  );
});
