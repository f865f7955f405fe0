// Browser tests of the analyst chat: Chromium against the real back end over
// the loopback host, whose model calls go to a fake local model server below
// (newline-delimited JSON, as the real one answers). The fake holds an answer
// half-way until the test has seen the first half on screen, so streaming is
// observed without waiting for time to pass.
//
// VANTREL_SCREENSHOT_DIR, when set, receives chat-conversation.png.

import { createServer } from "node:http";
import { mkdtempSync, rmSync, readdirSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { eventually, missing, must, screenshot, signedInPage, startHost, startSuite, targetName } from "./harness.mjs";
import { fakeRuntimeProgram } from "./fake_model_server.mjs";
import { seedRealisticBusiness } from "./realistic_business.mjs";

let suite;

const piece = (text) => JSON.stringify({ model: "llama3:8b", message: { role: "assistant", content: text }, done: false });
const done = () =>
  JSON.stringify({ model: "llama3:8b", message: { role: "assistant", content: "" }, done: true, total_duration: 1 });

/** A fake local model server: each chat request is answered by the next queued handler. */
async function startModelServer() {
  const requests = [];
  const handlers = [];
  const arrivals = [];
  const state = { models: ["llama3:8b"] };
  const server = createServer(async (req, res) => {
    // The runtime's status check: the analyst's model is there.
    if (req.method === "GET" && req.url === "/api/tags") {
      req.resume();
      res.writeHead(200, { "Content-Type": "application/json" });
      res.end(JSON.stringify({ models: state.models.map((name) => ({ name })) }));
      return;
    }
    let body = "";
    for await (const chunk of req) body += chunk;
    requests.push({ path: req.url, body: JSON.parse(body || "null") });
    arrivals.shift()?.();
    const handler = handlers.shift() ?? ((r) => r.end(`${done()}\n`));
    if (handler.status) {
      res.writeHead(handler.status, { "Content-Type": "application/json" });
      res.end(handler.body);
      return;
    }
    res.writeHead(200, { "Content-Type": "application/x-ndjson" });
    await handler(res);
  });
  await new Promise((r) => server.listen(0, "127.0.0.1", r));
  return {
    url: `http://127.0.0.1:${server.address().port}`,
    requests,
    state,
    /** Queues the answer to the next request. */
    answer: (handler) => handlers.push(handler),
    /** Answers the next request with an error status and this body. */
    refuse: (status, body) => handlers.push({ status, body }),
    /** Answers with these pieces, then the end. */
    answerWith: (...pieces) =>
      handlers.push((res) => res.end(pieces.map((p) => `${piece(p)}\n`).join("") + `${done()}\n`)),
    /** Resolves when the next request arrives (or at once if it already has). */
    nextRequest: (count) =>
      new Promise((r) => (requests.length >= count ? r() : arrivals.push(r))),
    close: () => new Promise((r) => server.close(r)),
  };
}

const gate = () => {
  let open;
  const opened = new Promise((r) => (open = r));
  return { open, opened };
};

describe(`analyst chat in ${targetName}`, { skip: missing ?? false }, () => {
  let model;
  let host;
  let packs;
  let runtimeDir;

  /**
   * A signed-in page of a back end of its own that talks to the fake model
   * server, with the stand-in runtime program on its search path unless the
   * runtime is to be missing.
   */
  async function freshPage(packsHome = packs, { installed = true } = {}) {
    await suite.hook("reset", {});
    host = await startHost({
      VANTREL_TEST_MODEL_URL: model.url,
      // The cloud providers' answers come from the same fake, in the order queued.
      VANTREL_TEST_OPENAI_URL: model.url,
      VANTREL_TEST_ANTHROPIC_URL: model.url,
      VANTREL_TEST_KNOWLEDGE_PACKS_HOME: packsHome,
      PATH: installed ? `${runtimeDir}:${process.env.PATH}` : process.env.PATH,
    });
    const { page, context } = await signedInPage(suite, host);
    return {
      page,
      close: async () => {
        await context.close();
        await host.stop();
      },
    };
  }

  before(async () => {
    suite = await startSuite();
    model = await startModelServer();
    packs = mkdtempSync(join(tmpdir(), "vantrel-packs-"));
    runtimeDir = fakeRuntimeProgram(join(packs, "bin")).dir;
  });
  after(async () => {
    await model?.close();
    await suite?.close();
    if (packs) rmSync(packs, { recursive: true, force: true });
  });

  const bubbles = (page) => page.locator(".chat__bubble");
  const texts = (page) => bubbles(page).allInnerTexts();

  async function openChat(page, path = "/chat") {
    await page.goto(`${host.origin}${path}`);
    await page.getByPlaceholder("Ask about your numbers...").waitFor({ timeout: 30000 });
    await page.locator(".skeleton-chat").waitFor({ state: "detached", timeout: 30000 });
  }

  async function freshConversation(page, mode) {
    await must(page, "save_setting", { key: "ai_mode", value: mode });
    const conversation = await must(page, "get_or_create_conversation", { workerId: "kavel" });
    await must(page, "clear_conversation", { conversationId: conversation.id });
    return conversation.id;
  }

  it("seeds the packs at start-up into the test's folder", async () => {
    const { page, close } = await freshPage();
    try {
      // Seeding runs beside start-up; the packs' readers answer once it has ended.
      const metadata = await must(page, "get_pack_metadata", { workerId: "kavel" });
      assert.deepEqual(metadata.packs.map((p) => p.tokens_estimate), [308, 424, 499, 480, 504, 513]);
      assert.deepEqual(readdirSync(join(packs, "knowledge_packs", "kavel")).sort(), [
        "cashflow.md.enc", "concentration.md.enc", "core.md.enc", "health_scoring.md.enc", "metadata.json",
        "profitability.md.enc", "revenue.md.enc",
      ]);
      const core = await must(page, "load_knowledge_pack", { workerId: "kavel", packName: "core" });
      assert.match(core, /^# Kavel — Core Identity\r\n/);
    } finally {
      await close();
    }
  });

  it("streams an answer into its bubble, keeps the exchange and pages back through history", async () => {
    const { page, close } = await freshPage();
    try {
      const id = await freshConversation(page, "local");
      for (let i = 0; i < 120; i++)
        await must(page, "save_message", { conversationId: id, role: i % 2 ? "assistant" : "user", content: `old message ${i}` });

      await openChat(page);
      await page.getByText("old message 119", { exact: true }).waitFor();
      assert.equal(await bubbles(page).count(), 50);

      // Scrolling to the top brings the older pages in front, oldest first.
      const list = page.getByRole("log", { name: "Conversation" });
      for (const [first, count] of [["old message 20", 100], ["old message 0", 120]]) {
        await list.evaluate((el) => {
          el.scrollTop = 0;
          el.dispatchEvent(new Event("scroll"));
        });
        await page.getByText(first, { exact: true }).waitFor();
        assert.equal(await bubbles(page).count(), count);
      }
      assert.equal((await texts(page))[0], "old message 0");

      // Ask; the first half of the answer shows before the rest is sent.
      const rest = gate();
      model.answer(async (res) => {
        res.write(`${piece("Your **cash** is ")}\n`);
        await rest.opened;
        res.end(`${piece("healthy: 45 days of runway.")}\n${done()}\n`);
      });
      const input = page.getByPlaceholder("Ask about your numbers...");
      await input.fill("How is my cash flow?");
      await input.press("Enter");
      const answer = page.locator(".chat__bubble--assistant").last();
      await answer.locator("strong", { hasText: "cash" }).waitFor();
      assert.equal(await answer.locator(".chat__cursor").count(), 1, "still streaming");
      assert.equal(await input.isDisabled(), true);
      assert.equal(await page.getByRole("button", { name: "Clear conversation" }).count(), 0);

      const request = model.requests.at(-1).body;
      assert.equal(request.model, "llama3:8b");
      // Local mode sends the newest ten messages, the question included, after the system prompt.
      assert.equal(request.messages.length, 11);
      assert.match(request.messages[0].content, /\[CORE KNOWLEDGE\]\n# Kavel — Core Identity/);
      assert.deepEqual(request.messages.at(-1), { role: "user", content: "How is my cash flow?" });
      assert.deepEqual(request.messages[1], { role: "assistant", content: "old message 111" });

      rest.open();
      await answer.getByText("healthy: 45 days of runway.").waitFor();
      // The packs that went with this question in local mode: the core and the cash-flow framework
      // (no business, so no industry's benchmarks).
      const informed = page.locator(".chat__informed").last();
      await informed.waitFor();
      assert.match(await informed.textContent(), /^Analysis informed by: Financial Intelligence Framework, Cash Flow Framework, /);
      assert.equal(await answer.locator(".chat__cursor").count(), 0);
      assert.equal(await input.isDisabled(), false);
      // The view follows the answer to the end of the list.
      // (Looked at frame by frame: WebKit has no "scrollend" event.)
      await page.waitForFunction((el) => el.scrollTop + el.clientHeight >= el.scrollHeight - 2, await list.elementHandle());
      await screenshot(page, "chat-conversation");

      // Both sides were stored: after a reload they are the newest two.
      const stored = async () => (await must(page, "get_messages", { conversationId: id, limit: 2, offset: 0 }))
        .map((m) => [m.role, m.content]);
      await eventually(page, async () =>
        (await must(page, "get_messages", { conversationId: id, limit: 1, offset: 0 }))[0]?.role === "assistant");
      assert.deepEqual(await stored(), [
        ["user", "How is my cash flow?"],
        ["assistant", "Your **cash** is healthy: 45 days of runway."],
      ]);
      await page.reload();
      await page.getByText("How is my cash flow?", { exact: true }).waitFor({ timeout: 15000 });
      await page.locator(".chat__bubble--assistant strong", { hasText: "cash" }).waitFor();
      assert.equal(await bubbles(page).count(), 50);
      // What went with an earlier visit's questions is not known now, so no note claims it.
      assert.equal(await page.locator(".chat__informed").count(), 0);
    } finally {
      await close();
    }
  });

  it("says so while the knowledge packs are not installed, and claims no framework under an answer", async () => {
    // The packs' folder cannot be made (a file stands where it would go), so start-up seeds nothing.
    const blocked = join(packs, "not-a-folder");
    writeFileSync(blocked, "");
    const { page, close } = await freshPage(blocked);
    try {
      await freshConversation(page, "local");
      model.answerWith("Cash looks fine.");
      await openChat(page, "/chat?q=How+is+my+cash+flow");
      await page.getByText("Cash looks fine.").waitFor();
      await page.getByText(
        "Kavel's analysis frameworks are not installed yet, so answers draw on your business data alone. Vantrel installs them the next time it starts with your desktop's keyring unlocked.",
      ).waitFor();
      await page.getByText("Analysis informed by: no business records yet; the analysis frameworks are not installed yet").waitFor();
      assert.equal(await page.getByText("Financial Intelligence Framework", { exact: false }).count(), 0);
      await screenshot(page, "chat-packs-missing");
    } finally {
      await close();
      rmSync(blocked, { force: true });
    }
  });

  it("sends the q parameter once after loading and drops it from the address", async () => {
    const { page, close } = await freshPage();
    try {
      await freshConversation(page, "local");
      const before = model.requests.length;
      model.answerWith("Cash looks fine.");
      await openChat(page, "/chat?q=How+is+my+cash+flow");
      await page.getByText("Cash looks fine.").waitFor();
      const url = new URL(page.url());
      assert.equal(url.pathname, "/chat");
      assert.equal(url.search, "");
      assert.equal(model.requests.length, before + 1);
      assert.deepEqual(model.requests.at(-1).body.messages.slice(1), [{ role: "user", content: "How is my cash flow" }]);
      assert.deepEqual(await texts(page), ["How is my cash flow", "Cash looks fine."]);
    } finally {
      await close();
    }
  });

  it("shows failures as error bubbles and leaves them out of the next question", async () => {
    const { page, close } = await freshPage();
    try {
      await freshConversation(page, "local");
      await openChat(page);
      model.answer((res) => res.end(`${JSON.stringify({ error: "model 'llama3:8b' not found" })}\n`));
      await page.getByRole("button", { name: "What are my biggest expenses" }).click();
      const error = page.getByRole("alert");
      await error.waitFor();
      assert.equal(await error.locator("strong").textContent(), "Error");
      assert.equal(await error.locator("div").textContent(), "Ollama error: model 'llama3:8b' not found");

      // An error status: the owner reads which service answered, what it said and what to do,
      // not the service's JSON.
      model.refuse(500, JSON.stringify({ error: "llama runner process has terminated: signal: killed" }));
      const input = page.getByPlaceholder("Ask about your numbers...");
      await input.fill("How is my cash flow");
      await input.press("Enter");
      await page.getByRole("alert").nth(1).waitFor();
      assert.equal(
        await page.getByRole("alert").nth(1).locator("div").textContent(),
        'Local AI (Ollama) could not answer (500 Internal Server Error). It said: "llama runner process has terminated: signal: killed". ' +
          "Restart Local AI from Settings, under AI & Analysis, then try again.",
      );

      model.answerWith("Rent and wages.");
      await input.fill("And now?");
      await page.getByRole("button", { name: "Send" }).click();
      await page.getByText("Rent and wages.").waitFor();
      // The two questions whose answers failed are not sent again: the model gets one question,
      // never two user turns in a row that it would answer as one.
      assert.deepEqual(model.requests.at(-1).body.messages.slice(1).map((m) => [m.role, m.content]), [["user", "And now?"]]);

      // Cloud mode without a key: the call is refused and says why. (The keyring outlives each
      // journey's host, so no key an earlier journey saved may linger.)
      await must(page, "delete_api_key", {});
      await must(page, "save_setting", { key: "ai_mode", value: "cloud" });
      const sent = model.requests.length;
      await openChat(page);
      await page.locator(".chat__mode-badge", { hasText: "Cloud Mode" }).waitFor();
      await input.fill("Anyone there?");
      await input.press("Enter");
      // The answer names the state the note above names, and its one fix.
      const noKey = "No API key is saved for Cloud Mode. Add one in Settings, under AI & Analysis.";
      await page.getByRole("alert").last().getByText(noKey, { exact: true }).waitFor();
      assert.equal((await page.getByTestId("readiness-note").textContent()).trim(), noKey);
      assert.equal(model.requests.length, sent);
    } finally {
      await close();
    }
  });

  it("shows raw HTML in an answer as text and never runs it", async () => {
    const { page, close } = await freshPage();
    try {
      await freshConversation(page, "local");
      await openChat(page);
      const raw = '<img src=x onerror="window.owned=1"> and <script>window.owned=2</script>';
      model.answerWith("Look: ", raw);
      await page.getByRole("button", { name: "How is my cash flow looking" }).click();
      const answer = page.locator(".chat__bubble--assistant").last();
      await answer.getByText("Look:", { exact: false }).waitFor();
      await page.getByText("Analysis informed by:", { exact: false }).waitFor();
      assert.equal(await answer.innerText(), `Look: ${raw}`);
      assert.equal(await answer.locator("img, script").count(), 0);
      assert.equal(await page.evaluate(() => window.owned), undefined);
    } finally {
      await close();
    }
  });

  /** A figure as the screens write it ("$1,234.50", "-$5.00") or as the context does ("$1234.50", "$-5.00"). */
  const amount = (text) => Number(text.replace(/[$,\s]/g, ""));
  const sizes = [[1280, 800], [1024, 700]];

  it("sends totals over every record and the profit after labour, equal to the screens' figures, and says what it sent", async () => {
    const { page, close } = await freshPage();
    try {
      await freshConversation(page, "local");
      const seeded = await seedRealisticBusiness(host.invoke, { today: new Date() });
      const coverage = await must(page, "get_business_context_coverage");
      assert.equal(coverage.transactions_total, seeded.transactions);
      assert.ok(coverage.transactions_total > 200, "more transactions than are listed");
      const count = coverage.transactions_total.toLocaleString("en-AU");
      const sentWords = `the 200 most recent of ${count} transactions`;

      await page.setViewportSize({ width: 1280, height: 800 });
      await openChat(page);
      const line = page.getByTestId("context-line");
      await line.waitFor({ timeout: 15000 });
      assert.match(await line.textContent(),
        new RegExp(`^Sent with each question: ${sentWords} \\| ${seeded.customers.length} customers \\| totals over \\d+ months$`));

      model.answerWith("Revenue is steady.");
      await page.getByRole("button", { name: "How is my cash flow looking" }).click();
      await page.getByText("Revenue is steady.").waitFor({ timeout: 30000 });
      const note = page.locator(".chat__informed").last();
      await note.waitFor();
      assert.match(await note.textContent(), new RegExp(`${sentWords}, ${seeded.customers.length} customers, totals over \\d+ months$`));
      for (const [width, height] of sizes) {
        await page.setViewportSize({ width, height });
        await screenshot(page, `chat-context-${width}`);
      }

      // What the model was told, against what the screens show.
      const context = model.requests.at(-1).body.messages[0].content;
      assert.match(context, new RegExp(`=== TRANSACTIONS \\(${coverage.transactions_total} total; the 200 most recent listed below\\) ===`));
      const listed = context.split("\n").filter((l) => /^\d{4}-\d{2}-\d{2} \| /.test(l));
      assert.equal(listed.length, 200);
      const revenue = amount(/\nRevenue: (\S+) from/.exec(context)[1]);
      const told = (label) => amount(new RegExp(`\\n${label}: (\\S+) \\(`).exec(context)[1]);
      const [grossProfit, labour, netProfit] = [told("Gross profit"), told("Labour cost"), told("Net profit")];
      assert.ok(labour > 0, "the seeded pay runs' wages are the labour cost");
      assert.equal(Math.round((grossProfit - labour) * 100), Math.round(netProfit * 100));
      // The Profitability screen shows the same gross and net profit.
      await page.goto(`${host.origin}/know-your-numbers/profitability`);
      const card = (id) => page.getByTestId(id).locator(".stat-card__value");
      await card("gross-profit").waitFor({ timeout: 15000 });
      await eventually(page, async () => amount(await card("gross-profit").textContent()) !== 0, { what: "the profit figure" });
      assert.equal(amount(await card("gross-profit").textContent()), grossProfit);
      assert.equal(amount(await card("net-profit").textContent()), netProfit);
      const margin = await card("gross-margin").textContent();
      assert.equal(margin.trim(), `${((grossProfit / revenue) * 100).toFixed(1)}%`);
    } finally {
      await close();
    }
  });

  it("says which provider refused the key and what it said, and the header stops saying Active", async () => {
    const { page, close } = await freshPage();
    try {
      await seedRealisticBusiness(host.invoke, { today: new Date() });
      await freshConversation(page, "cloud");
      await must(page, "save_api_key", { provider: "openai", key: "sk-revoked-0123456789abcdef" });
      await openChat(page);
      const header = page.locator(".chat__header");
      await header.getByText("Active", { exact: true }).waitFor({ timeout: 15000 });

      model.refuse(401, JSON.stringify({
        error: {
          message: "Incorrect API key provided: sk-revo*****cdef. You can find your API key at https://platform.openai.com/account/api-keys.",
          type: "invalid_request_error", param: null, code: "invalid_api_key",
        },
      }));
      const input = page.getByPlaceholder("Ask about your numbers...");
      await input.fill("How is my cash flow looking");
      await input.press("Enter");
      const refused =
        'OpenAI refused the API key (401 Unauthorized). It said: "Incorrect API key provided: sk-revo*****cdef. ' +
        'You can find your API key at https://platform.openai.com/account/api-keys." ' +
        "Create a new key on platform.openai.com and add it in Settings, under AI & Analysis.";
      await page.getByRole("alert").last().getByText(refused, { exact: true }).waitFor({ timeout: 30000 });
      assert.equal(model.requests.at(-1).path, "/v1/chat/completions");
      await header.getByText("Key refused", { exact: true }).waitFor();
      assert.equal(await header.getByText("Active", { exact: true }).count(), 0);
      assert.equal(
        (await page.getByTestId("readiness-note").textContent()).trim(),
        "OpenAI refused the saved API key. Add a new one in Settings, under AI & Analysis.",
      );
      for (const [width, height] of [[1280, 800], [1024, 700]]) {
        await page.setViewportSize({ width, height });
        await screenshot(page, `chat-key-refused-${width}`);
      }
      await page.setViewportSize({ width: 1280, height: 800 });

      // The refusal holds on the way to Settings and back, and across a reload of the page,
      // until a key is verified or answered.
      const refusedNote = "OpenAI refused the saved API key. Add a new one in Settings, under AI & Analysis.";
      await page.locator(".sidebar").getByRole("link", { name: "Settings", exact: true }).click();
      await page.getByTestId("readiness-note").getByText(refusedNote, { exact: true }).waitFor({ timeout: 15000 });
      for (const [width, height] of [[1280, 800], [1024, 700]]) {
        await page.setViewportSize({ width, height });
        await page.getByTestId("readiness-note").evaluate((el) => el.scrollIntoView({ block: "center" }));
        await screenshot(page, `settings-key-refused-${width}`);
      }
      await page.setViewportSize({ width: 1280, height: 800 });
      await page.reload();
      await page.getByTestId("readiness-note").getByText(refusedNote, { exact: true }).waitFor({ timeout: 30000 });
      await openChat(page);
      await header.getByText("Key refused", { exact: true }).waitFor({ timeout: 15000 });
      assert.equal(await header.getByText("Active", { exact: true }).count(), 0);

      // A refusal from the other provider reads the same way, with its own words.
      await must(page, "save_api_key", { provider: "anthropic", key: "sk-ant-barred-0123456789" });
      await openChat(page);
      await header.getByText("Active", { exact: true }).waitFor({ timeout: 15000 });
      model.refuse(403, JSON.stringify({
        type: "error", error: { type: "permission_error", message: "Your API key does not have permission to use the specified resource." },
      }));
      await input.fill("Which customers owe the most");
      await input.press("Enter");
      await page.getByRole("alert").last().getByText(
        'Anthropic refused the API key (403 Forbidden). It said: "Your API key does not have permission to use the specified resource." ' +
          "The key may not be allowed to do this: check your account on console.anthropic.com, or create a new key there and add it in Settings, under AI & Analysis.",
        { exact: true },
      ).waitFor({ timeout: 30000 });
      assert.equal(model.requests.at(-1).path, "/v1/messages");
      await header.getByText("Key refused", { exact: true }).waitFor();

      // An answer that comes through again: the key works after all.
      model.answer((res) => res.end(
        `event: content_block_delta\ndata: ${JSON.stringify({ type: "content_block_delta", index: 0, delta: { type: "text_delta", text: "Cash is steady." } })}\n\n` +
          `data: ${JSON.stringify({ type: "message_stop" })}\n\n`,
      ));
      await input.fill("And now?");
      await input.press("Enter");
      await page.getByText("Cash is steady.", { exact: true }).waitFor({ timeout: 30000 });
      await header.getByText("Active", { exact: true }).waitFor();
    } finally {
      await must(page, "delete_api_key", {}).catch(() => {});
      await close();
    }
  });

  it("names one state and its fix in the note, the failed answer and Settings, and keeps the failed answer", async () => {
    const { page, close } = await freshPage(packs, { installed: false });
    try {
      await freshConversation(page, "local");
      await openChat(page);
      const note = page.getByTestId("readiness-note");
      const notInstalled =
        "Local AI (Ollama) is not installed on this computer. Install Ollama, then start it here, or choose Cloud Mode in Settings, under AI & Analysis.";
      await note.getByText(notInstalled, { exact: true }).waitFor({ timeout: 15000 });
      await note.getByRole("button", { name: "Get Ollama" }).waitFor();
      // No records yet: the analyst does not claim to have them.
      await page.getByText("I don't have any of your business data yet.", { exact: false }).waitFor();
      assert.equal(await page.getByText("I have access to your business data", { exact: false }).count(), 0);

      // The connection drops, as it does with no server: the answer names the same state.
      model.answer((res) => res.destroy());
      const input = page.getByPlaceholder("Ask about your numbers...");
      await input.fill("What are my biggest expenses?");
      await input.press("Enter");
      const failed = page.getByRole("alert").last();
      await failed.getByText(notInstalled, { exact: true }).waitFor({ timeout: 30000 });
      for (const [width, height] of sizes) {
        await page.setViewportSize({ width, height });
        await screenshot(page, `chat-not-installed-${width}`);
      }
      await page.setViewportSize({ width: 1280, height: 800 });

      // Settings says the same, and the failed answer is still there on return.
      await page.locator('[data-nav="settings"]').click();
      await page.getByRole("heading", { name: "AI & Analysis" }).waitFor({ timeout: 15000 });
      await page.getByTestId("readiness-note").getByText(notInstalled, { exact: true }).waitFor({ timeout: 15000 });
      for (const [width, height] of sizes) {
        await page.setViewportSize({ width, height });
        await screenshot(page, `settings-not-installed-note-${width}`);
      }
      await page.setViewportSize({ width: 1280, height: 800 });
      await page.locator('[data-nav="chat"]').click();
      await page.getByRole("alert").last().getByText(notInstalled, { exact: true }).waitFor({ timeout: 15000 });
      assert.equal(await page.getByText("What are my biggest expenses?", { exact: true }).count(), 1);

      // No mode chosen: nothing is called Cloud Mode, nothing is sent, and the owner is asked to choose.
      await must(page, "save_setting", { key: "ai_mode", value: "" });
      await page.reload();
      const choose = "No AI mode is chosen yet. Choose Private Mode or Cloud Mode in Settings, under AI & Analysis.";
      await page.getByTestId("readiness-note").getByText(choose, { exact: true }).waitFor({ timeout: 30000 });
      assert.equal(await page.locator(".chat__mode-badge").count(), 0);
      const sent = model.requests.length;
      await input.fill("Anyone there?");
      await input.press("Enter");
      await page.getByRole("alert").last().getByText(choose, { exact: true }).waitFor({ timeout: 15000 });
      assert.equal(model.requests.length, sent);
      for (const [width, height] of sizes) {
        await page.setViewportSize({ width, height });
        await screenshot(page, `chat-no-mode-${width}`);
      }
    } finally {
      await close();
    }
  });
});
