// The settings the page's build takes (every VITE_ variable), read by Vite's own loader: the
// files .env, .env.local, .env.[mode] and .env.[mode].local of the front end, later ones winning,
// and the environment above them all. The build and scripts/run.sh both ask here, so neither can
// read the files differently from the build.
//
//   node scripts/page-settings.mjs --write FILE   writes the settings' names and a digest of each
//                                                 value to FILE (JSON), leaving the file untouched
//                                                 when they are unchanged, so the page is rebuilt
//                                                 exactly when they change
//     [--origin-source SRC]                        also writes SRC, the C++ source that gives the back
//                                                 end the origin of the hosted sign-in project (""
//                                                 for the stand-in) for the page's content policy,
//                                                 again only when it changes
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
  else if (flag === "--origin-source") options.originSource = value();
  else if (flag === "--env-dir") options.envDir = resolve(value());
  else if (flag === "--mode") options.mode = value();
  else usage(`unknown argument ${flag}`);
}
if (!options.write === !options.hosted) usage("give one of --write and --hosted");
if (options.originSource && !options.write) usage("--origin-source goes with --write");

// Vite as the front end has it installed, whatever folder this runs from.
const vite = await import(pathToFileURL(createRequire(join(frontend, "package.json")).resolve("vite")).href);
const env = vite.loadEnv(options.mode, options.envDir, "VITE_");

// As the page decides (frontend/src/session/serviceConfig.ts): blank or the placeholder is unset.
const hostedUrl = (() => {
  const url = env.VITE_SUPABASE_URL ?? "";
  return url.trim() !== "" && !/your-project/i.test(url) ? url : null;
})();

if (options.hosted) {
  if (hostedUrl !== null) process.stdout.write(`${hostedUrl}\n`);
  process.exit(hostedUrl !== null ? 0 : 1);
}

// Writes `text` to `file` unless it already holds it, so that what depends on the file is rebuilt
// exactly when it changes.
function writeIfChanged(file, text) {
  let before = null;
  try {
    before = readFileSync(file, "utf8");
  } catch {
    // Not written yet: the first build writes it.
  }
  if (before === text) return;
  const scratch = `${file}.new`;
  writeFileSync(scratch, text);
  renameSync(scratch, file);
}

if (options.originSource) {
  // The page talks to its project at the address as given; the policy admits that address's
  // origin. An address that is no http(s) one names no origin, and the policy admits nothing more.
  let origin = "";
  if (hostedUrl !== null) {
    try {
      const url = new URL(hostedUrl.trim());
      if (url.protocol === "https:" || url.protocol === "http:") origin = url.origin;
    } catch {
      // Not an address: the page cannot reach it either.
    }
  }
  writeIfChanged(
    options.originSource,
    "// Written by scripts/page-settings.mjs: the origin of the hosted sign-in project the page was\n" +
      "// built for, or \"\" when it signs in at the stand-in.\n" +
      '#include "app_config.hpp"\n\n' +
      `std::string_view vantrel::config::page_sign_in_origin() { return ${JSON.stringify(origin)}; }\n`,
  );
}

// Only a digest of each value: the file tells a change, and keeps no value a caller's environment
// may hold that the page never uses.
const digest = (value) => createHash("sha256").update(value).digest("hex");
// A blank value counts as unset, as it does for the page (the test command blanks the sign-in
// settings), so switching between a plain build and the test command's build does not rebuild it.
const names = Object.keys(env).filter((key) => env[key].trim() !== "").sort();
const sorted = Object.fromEntries(names.map((key) => [key, digest(env[key])]));
writeIfChanged(options.write, `${JSON.stringify({ mode: options.mode, env: sorted }, null, 2)}\n`);
