// Brotli sizes of the built page's scripts: every chunk, and what the sign-in screen loads (the
// entry script of index.html and the chunks it preloads; every other chunk loads with a screen).
//   node bench/bundle_sizes.mjs [dist folder, default frontend/dist]
import { readFileSync, readdirSync } from "node:fs";
import { join } from "node:path";
import { brotliCompressSync, constants } from "node:zlib";

const dist = process.argv[2] ?? new URL("../frontend/dist", import.meta.url).pathname;
const brotli = (file) =>
  brotliCompressSync(readFileSync(file), { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } }).length;
const kb = (n) => (n / 1024).toFixed(1).padStart(7);

const html = readFileSync(join(dist, "index.html"), "utf8");
const eager = new Set(
  [...html.matchAll(/<(?:script[^>]*src|link[^>]*rel="modulepreload"[^>]*href)="\/?([^"]+\.js)"/g)].map((m) => m[1]),
);
const chunks = readdirSync(join(dist, "assets"))
  .filter((name) => name.endsWith(".js"))
  .map((name) => ({ name, raw: readFileSync(join(dist, "assets", name)).length, br: brotli(join(dist, "assets", name)) }))
  .sort((a, b) => b.br - a.br);

let signIn = 0;
console.log("chunk".padEnd(48), "raw KB", " br KB", " sign-in");
for (const c of chunks) {
  const atSignIn = eager.has(`assets/${c.name}`);
  if (atSignIn) signIn += c.br;
  console.log(c.name.padEnd(48), kb(c.raw), kb(c.br), atSignIn ? "  yes" : "");
}
console.log(`sign-in screen script: ${kb(signIn).trim()} KB brotli (goal < 150 KB)`);
