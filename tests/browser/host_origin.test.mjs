// The loopback host runs commands only for its own page. A page on another
// loopback port is the same site to Chromium, so the token cookie goes along
// with its requests; the host must still refuse them.

import { createServer } from "node:http";
import { createRequire } from "node:module";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { chromiumOnly, chromiumPath, ipc, missing, must, repo, startHost } from "./harness.mjs";

const { chromium } = createRequire(join(repo, "frontend", "package.json"))("playwright-core");

// Only Chromium and the host: these tests need no sign-in stand-in.
async function startBrowser() {
  const browser = await chromium.launch({
    executablePath: chromiumPath,
    args: ["--headless", "--no-sandbox", "--disable-gpu", "--disable-background-networking",
      "--disable-component-update", "--disable-sync", "--no-first-run"],
  });
  return {
    openPage: async (host) => {
      const context = await browser.newContext();
      const page = await context.newPage();
      await page.goto(host.url);
      return { page, context };
    },
    close: () => browser.close(),
  };
}

/** Serves one HTML page on 127.0.0.1 at a free port; `close` stops it. */
async function servePage(html) {
  const server = createServer((req, res) => {
    res.writeHead(200, { "Content-Type": "text/html" });
    res.end(html);
  });
  await new Promise((r) => server.listen(0, "127.0.0.1", r));
  return { url: `http://127.0.0.1:${server.address().port}/`, close: () => new Promise((r) => server.close(r)) };
}

describe("loopback host and other local pages", { skip: missing ?? chromiumOnly("tests the loopback HTTP host itself").skip }, () => {
  let suite;
  before(async () => {
    suite = await startBrowser();
  });
  after(async () => {
    await suite?.close();
  });

  it("a page on another port cannot run a command, whatever it sends", async () => {
    const host = await startHost();
    const other = await servePage("<!doctype html><title>elsewhere</title>");
    const { page, context } = await suite.openPage(host);
    try {
      await must(page, "save_setting", { key: "probe", value: "own page" });
      const foreign = await context.newPage();
      await foreign.goto(other.url);
      // Each attempt would have written its own value had the host accepted it.
      const attempts = [
        { mode: "no-cors", type: "text/plain", value: "text/plain no-cors" },
        { mode: "no-cors", type: "application/x-www-form-urlencoded", value: "form no-cors" },
        { mode: "cors", type: "text/plain", value: "text/plain cors" },
        { mode: "cors", type: "application/json", value: "json cors" },
      ];
      const outcomes = await foreign.evaluate(async ({ target, attempts }) => {
        const results = [];
        for (const a of attempts) {
          try {
            const res = await fetch(target, {
              method: "POST",
              mode: a.mode,
              credentials: "include",
              headers: { "Content-Type": a.type },
              body: JSON.stringify({ cmd: "save_setting", args: { key: "probe", value: a.value } }),
            });
            results.push(res.type === "opaque" ? "opaque" : String(res.status));
          } catch (e) {
            results.push("blocked");
          }
        }
        return results;
      }, { target: `${host.origin}/ipc/invoke`, attempts });
      assert.equal(outcomes.length, attempts.length);
      assert.deepEqual(await must(page, "get_setting", { key: "probe" }), "own page");

      // The page's own origin with a body not declared JSON is refused too.
      const own = await page.evaluate(async () => {
        const res = await fetch("/ipc/invoke", {
          method: "POST",
          headers: { "Content-Type": "text/plain" },
          body: JSON.stringify({ cmd: "save_setting", args: { key: "probe", value: "plain" } }),
        });
        return res.status;
      });
      assert.equal(own, 403);
      assert.deepEqual(await ipc(page, "get_setting", { key: "probe" }), { value: "own page" });
    } finally {
      await context.close();
      await other.close();
      await host.stop();
    }
  });

  it("deeply nested arguments get a clear refusal and the host carries on", async () => {
    const host = await startHost();
    const { page, context } = await suite.openPage(host);
    try {
      const answer = await page.evaluate(async () => {
        const deep = "[".repeat(200000) + "]".repeat(200000);
        const res = await fetch("/ipc/invoke", {
          method: "POST",
          headers: { "Content-Type": "application/json" },
          body: `{"cmd":"greet","args":{"name":"Ann","unused":${deep}}}`,
        });
        return { status: res.status, body: await res.json() };
      });
      assert.deepEqual(answer, {
        status: 400,
        body: { error: "invalid args: arguments nest deeper than 128 levels" },
      });
      assert.match(await must(page, "greet", { name: "Bo" }), /^Hello, Bo!/);
    } finally {
      await context.close();
      await host.stop();
    }
  });
});
