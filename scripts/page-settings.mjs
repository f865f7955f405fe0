// The settings the page's build takes (every VITE_ variable), read by Vite's own loader: the
// files .env, .env.local, .env.[mode] and .env.[mode].local of the front end, later ones winning,
// and the environment above them all. The build and scripts/run.sh both ask here, so neither can
// read the files differently from the build.
//
//   node scripts/page-settings.mjs --write FILE   writes the settings' names and a digest of each
//                                                 value to FILE (JSON), leaving the file untouched
//                                                 when they are unchanged, so the page is rebuilt
//                                                 exactly when they change
//   node scripts/page-settings.mjs --hosted       exits 0 and prints the project's address when
//                                                 they name a hosted sign-in project
//                                                 (VITE_SUPABASE_URL set and not the placeholder
//                                                 of frontend/.env.example), 1 when the page signs
//                                                 in at the stand-in
// --env-dir DIR reads the files from DIR instead of frontend/; --mode MODE is Vite's mode
// ("production", as `vite build` has it, unless told).
import { createHash } from "node:crypto";
import { readFileSync, renameSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

const frontend = resolve(dirname(fileURLToPath(import.meta.url)), "..", "frontend");

function usage(message) {
  process.stderr.write(`${message}\nusage: page-settings.mjs (--write FILE | --hosted) [--env-dir DIR] [--mode MODE]\n`);
  process.exit(2);
}

const options = { envDir: frontend, mode: "production" };
const args = process.argv.slice(2);
while (args.length > 0) {
  const flag = args.shift();
  const value = () => args.shift() ?? usage(`${flag} needs a value`);
  if (flag === "--write") options.write = value();
  else if (flag === "--hosted") options.hosted = true;
  else if (flag === "--env-dir") options.envDir = resolve(value());
  else if (flag === "--mode") options.mode = value();
  else usage(`unknown argument ${flag}`);
}
if (!options.write === !options.hosted) usage("give one of --write and --hosted");

// Vite as the front end has it installed, whatever folder this runs from.
const vite = await import(pathToFileURL(createRequire(join(frontend, "package.json")).resolve("vite")).href);
const env = vite.loadEnv(options.mode, options.envDir, "VITE_");

if (options.hosted) {
  // As the page decides (frontend/src/session/serviceConfig.ts): blank or the placeholder is unset.
  const url = env.VITE_SUPABASE_URL ?? "";
  const hosted = url.trim() !== "" && !/your-project/i.test(url);
  if (hosted) process.stdout.write(`${url}\n`);
  process.exit(hosted ? 0 : 1);
}

// Only a digest of each value: the file tells a change, and keeps no value a caller's environment
// may hold that the page never uses.
const digest = (value) => createHash("sha256").update(value).digest("hex");
// A blank value counts as unset, as it does for the page (the test command blanks the sign-in
// settings), so switching between a plain build and the test command's build does not rebuild it.
const names = Object.keys(env).filter((key) => env[key].trim() !== "").sort();
const sorted = Object.fromEntries(names.map((key) => [key, digest(env[key])]));
const text = `${JSON.stringify({ mode: options.mode, env: sorted }, null, 2)}\n`;
let before = null;
try {
  before = readFileSync(options.write, "utf8");
} catch {
  // No settings yet: the first build writes them.
}
if (before !== text) {
  const scratch = `${options.write}.new`;
  writeFileSync(scratch, text);
  renameSync(scratch, options.write);
}
