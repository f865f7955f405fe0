// Screens reach the back end through the typed clients and event table only:
// a command or event named as a bare string outside src/ipc/ escapes the
// checks that the generated declarations give.
import { readdirSync, readFileSync, statSync } from "node:fs";
import { join, relative, resolve } from "node:path";
import { describe, expect, it } from "vitest";

const src = resolve(__dirname, "..");

function sourceFiles(dir: string): string[] {
  return readdirSync(dir).flatMap((name) => {
    const path = join(dir, name);
    if (statSync(path).isDirectory()) return sourceFiles(path);
    return /\.tsx?$/.test(name) && !/\.test\.tsx?$/.test(name) ? [path] : [];
  });
}

const outsideIpc = sourceFiles(src).filter((path) => !relative(src, path).startsWith("ipc/"));

describe("calls to the back end", () => {
  it.each([
    ["invoke with a command name", /\binvoke\s*(<[^>]*>)?\s*\(\s*["'`]/],
    ["listen with an event name", /\blisten\s*(<[^>]*>)?\s*\(\s*["'`]/],
  ])("no screen code calls %s", (_, pattern) => {
    const offenders = outsideIpc.filter((path) => pattern.test(readFileSync(path, "utf8")));
    expect(offenders.map((path) => relative(src, path))).toEqual([]);
  });
});
