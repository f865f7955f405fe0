// Browser tests of the AI settings card and the Dorro help dialog: Chromium
// against the real back end over the loopback host, with a stand-in runtime
// program on the back end's search path, a stand-in local model server on
// its loopback port, and stand-in AI providers for key verification.
//
// The model server's port is fixed, so run these in a private network
// namespace (tests/browser/run.sh is run that way by scripts/test.sh).
// VANTREL_SCREENSHOT_DIR, when set, receives a picture of each state.

import { mkdtempSync, rmSync } from "node:fs";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import {
  eventually, missing, must, needCommands, recordCommands, screenshot, signedInPage, startHost, startSuite, targetName,
} from "./harness.mjs";
import { fakeModelServer, fakeRuntimeProgram, fileAppears } from "./fake_model_server.mjs";

let suite;
let scratch;
let runtime;
let providers;

const goodKey = "sk-good-0123456789abcdef";
/** A key OpenAI knows, of a project not allowed the model the check asks for. */
const barredKey = "sk-barred-0123456789abcdef";
const barredBody = JSON.stringify({
  error: { message: "Project proj_abc does not have access to model gpt-4o-mini", type: "invalid_request_error", param: null, code: "model_not_found" },
});

/** What each provider answers a key it does not know. */
const openaiRefusal = JSON.stringify({
  error: {
    message: "Incorrect API key provided: sk-wrong. You can find your API key at https://platform.openai.com/account/api-keys.",
    type: "invalid_request_error", param: null, code: "invalid_api_key",
  },
});
const anthropicRefusal = JSON.stringify({ type: "error", error: { type: "authentication_error", message: "invalid x-api-key" } });

/** Both providers' verification endpoints: the good key passes, the barred one is forbidden, any other is refused. */
function fakeProviders() {
  const server = createServer((req, res) => {
    req.resume();
    req.on("end", () => {
      const bearer = req.headers.authorization === `Bearer ${goodKey}`;
      const header = req.headers["x-api-key"] === goodKey;
      const ok = (req.url === "/v1/chat/completions" && bearer) || (req.url === "/v1/messages" && header);
      if (req.headers.authorization === `Bearer ${barredKey}`) {
        res.writeHead(403, { "Content-Type": "application/json" });
        res.end(barredBody);
        return;
      }
      res.writeHead(ok ? 200 : 401, { "Content-Type": "application/json" });
      res.end(ok ? '{"id":"x"}' : req.url === "/v1/messages" ? anthropicRefusal : openaiRefusal);
    });
  });
  return new Promise((resolve) =>
    server.listen(0, "127.0.0.1", () => resolve({ url: `http://127.0.0.1:${server.address().port}`, close: () => server.close() })),
  );
}

const runtimeCommands = [["get_ollama_status", {}], ["get_system_info", {}]];
const keyCommands = [["verify_api_key", { provider: "none", key: "" }]];
const helpCommands = [["dorro_chat", { messages: [], mode: "x" }]];

/** A signed-in page on a fresh back end; `installed` puts the stand-in runtime on its search path. */
async function withSettings(t, { installed, need, serving = false, settings = {} }, body) {
  await suite.hook("reset", {});
  const path = installed ? `${runtime.dir}:${process.env.PATH}` : process.env.PATH;
  const host = await startHost({
    PATH: path,
    VANTREL_TEST_OPENAI_URL: providers.url,
    VANTREL_TEST_ANTHROPIC_URL: providers.url,
  });
  const { page, context } = await signedInPage(suite, host);
  const server = fakeModelServer();
  rmSync(runtime.signal, { force: true });
  try {
    if (!(await needCommands(t, page, need))) return;
    for (const [key, value] of Object.entries(settings)) await must(page, "save_setting", { key, value });
    if (serving) await server.listen();
    await page.goto(`${host.origin}/settings`);
    await page.getByRole("heading", { name: "AI & Analysis" }).waitFor({ timeout: 15000 });
    await body(page, server);
  } finally {
    await server.close();
    await context.close();
    await host.stop();
  }
}

/** A picture with `part` (default: the AI card) in the middle of the view. */
async function shot(page, name, part = page.getByRole("region", { name: "AI & Analysis" })) {
  await part.evaluate((el) => el.scrollIntoView({ block: "center" }));
  await screenshot(page, name);
}

const tile = (page, name) => page.getByRole("button", { name: new RegExp(`^${name}`) });
const setting = (page, key) => must(page, "get_setting", { key });
const advanced = (page) => page.getByTestId("privacy-note");
/** Moves to another screen through the menu, as the owner would. */
async function viaMenu(page, key) {
  await page.locator(`[data-nav="${key}"]`).click();
}

describe(`AI settings and help in ${targetName}`, { skip: missing ?? false }, () => {
  before(async () => {
    suite = await startSuite();
    scratch = mkdtempSync(join(tmpdir(), "vantrel-ai-"));
    runtime = fakeRuntimeProgram(join(scratch, "bin"));
    providers = await fakeProviders();
  });
  after(async () => {
    await suite?.close();
    providers?.close();
    if (scratch) rmSync(scratch, { recursive: true, force: true });
  });

  it("no mode saved asks to choose; Private Mode without the runtime says so, offers it and changes nothing", async (t) => {
    await withSettings(t, { installed: false, need: runtimeCommands }, async (page) => {
      await page.getByText("Choose how Kavel processes your data").waitFor();
      assert.equal(await page.getByTestId("local-panel").count(), 0);
      assert.equal(await page.getByTestId("cloud-panel").count(), 0);
      assert.match(await advanced(page).textContent(), /Your API key powers Kavel's thinking/);
      const note = page.getByTestId("readiness-note");
      await note.getByText("No AI mode is chosen yet. Choose Private Mode or Cloud Mode in Settings, under AI & Analysis.", { exact: true })
        .waitFor({ timeout: 15000 });
      await shot(page, "settings-no-mode");

      const sent = await recordCommands(page);
      await tile(page, "Private Mode").click();
      await sent.answered("get_ollama_status");
      // The tile is disabled while the switch runs and enabled again when it has given up.
      await page.waitForFunction(() => !document.querySelector("button[aria-pressed]")?.disabled);
      assert.equal(await tile(page, "Private Mode").getAttribute("aria-pressed"), "false");
      assert.equal(await setting(page, "ai_mode"), null);
      assert.equal(await page.getByTestId("local-panel").count(), 0);
      await note.getByText(
        "Local AI (Ollama) is not installed on this computer. Install Ollama, then start it here, or choose Cloud Mode in Settings, under AI & Analysis.",
        { exact: true },
      ).waitFor({ timeout: 15000 });
      await note.getByRole("button", { name: "Get Ollama" }).waitFor();
      for (const width of [1280, 1024]) {
        await page.setViewportSize({ width, height: width === 1280 ? 800 : 700 });
        await shot(page, `settings-not-installed-${width}`);
      }
    });
  });

  it("Private Mode with the runtime installed and stopped starts it, saves the recommended model and the sidebar says so", async (t) => {
    await withSettings(t, { installed: true, need: runtimeCommands, settings: { ai_mode: "cloud" } }, async (page, server) => {
      const info = await must(page, "get_system_info");
      const sidebarMode = page.locator(".sidebar .mode-link");
      await sidebarMode.getByText("Cloud Mode", { exact: true }).waitFor();
      await tile(page, "Private Mode").click();
      // `ollama serve` ran: the server comes up and the card's wait for it ends.
      await fileAppears(runtime.signal);
      await server.listen();
      await page.getByText("Local AI running").waitFor({ timeout: 30000 });
      const model = info.recommended_model ?? "llama3:8b";
      assert.equal(await setting(page, "ai_mode"), "local");
      assert.equal(await setting(page, "local_model"), model);
      const names = { "llama3:8b": "Standard AI Model", "phi3:mini": "Compact AI Model" };
      await page.getByTestId("local-panel").getByText(names[model], { exact: true }).waitFor();
      const gigabytes = info.total_ram_gb.toLocaleString("en-AU", { minimumFractionDigits: 1, maximumFractionDigits: 1 });
      await page.getByText(`${gigabytes} GB RAM`, { exact: true }).waitFor();
      // Free space moves while other programs write, so only the form of the figure is checked.
      await page.getByText(/^[\d,]+\.\d GB disk available$/).waitFor();
      assert.equal(
        (await advanced(page).textContent()).trim(),
        "All AI processing happens locally on your device. Your data never leaves this machine.",
      );
      assert.equal(server.state.chats.length, 0);
      // The sidebar's mode link follows the choice at once, without a reload.
      await sidebarMode.getByText("Private Mode", { exact: true }).waitFor();
      assert.equal(await sidebarMode.getAttribute("href"), "/settings");
      await shot(page, "settings-private-started");
      await shot(page, "settings-private-sidebar", sidebarMode);
    });
  });

  it("a model download shows its progress, then becomes the active model; a refused one shows the server's text", async (t) => {
    await withSettings(t, { installed: true, need: runtimeCommands, serving: true, settings: { ai_mode: "local", local_model: "llama3:8b" } }, async (page, server) => {
      await page.getByText("Local AI running").waitFor({ timeout: 15000 });
      await shot(page, "settings-private-running");

      await page.getByRole("button", { name: "Change Model" }).click();
      await page.getByRole("menu").waitFor();
      await shot(page, "settings-model-menu");
      await page.getByRole("menuitem", { name: /Compact AI Model/ }).click();
      const pull = await server.nextPull();
      assert.equal(pull.request.name, "phi3:mini");
      assert.equal(await page.getByRole("button", { name: "Change Model" }).count(), 0);

      pull.line({ status: "pulling manifest" });
      await page.getByText("pulling manifest").waitFor();
      assert.equal(await page.getByRole("progressbar").count(), 0);
      pull.line({ status: "pulling 6a0746a1ec1a", digest: "sha256:6a07", total: 2000, completed: 500 });
      await page.getByText("pulling 6a0746a1ec1a").waitFor();
      assert.equal(await page.getByRole("progressbar").getAttribute("aria-valuenow"), "25");
      await shot(page, "settings-download-progress");
      pull.line({ status: "success" });
      pull.end();
      await page.getByRole("button", { name: "Change Model" }).waitFor();
      await page.getByTestId("local-panel").getByText("Compact AI Model", { exact: true }).waitFor();
      assert.equal(await setting(page, "local_model"), "phi3:mini");

      server.state.pullStatus = 404;
      server.state.pullBody = '{"error":"pull model manifest: file does not exist"}';
      await page.getByRole("button", { name: "Change Model" }).click();
      await page.getByRole("menuitem", { name: /Standard AI Model/ }).click();
      const alert = page.getByRole("alert");
      await alert.waitFor();
      assert.equal(await alert.textContent(), 'Pull failed: {"error":"pull model manifest: file does not exist"}');
      assert.equal(await alert.count(), 1);
      assert.equal(await setting(page, "local_model"), "phi3:mini");
      await shot(page, "settings-download-failed");
    });
  });

  it("Cloud Mode: a refused key is not stored; a good one is verified, saved and can be removed", async (t) => {
    await withSettings(t, { installed: false, need: keyCommands }, async (page) => {
      await tile(page, "Cloud Mode").click();
      await page.getByTestId("cloud-panel").waitFor();
      assert.equal(await setting(page, "ai_mode"), "cloud");
      const field = page.getByLabel("API Key", { exact: true });
      assert.equal(await field.getAttribute("type"), "password");
      assert.equal(await field.getAttribute("placeholder"), "sk-...");
      await shot(page, "settings-cloud-empty");

      await field.fill("sk-wrong");
      await page.getByRole("button", { name: "Save & Verify" }).click();
      await page.getByRole("alert").waitFor();
      // The refusal names the provider, its status, what it said and where a new key goes.
      assert.equal(
        await page.getByRole("alert").textContent(),
        'OpenAI refused the API key (401 Unauthorized). It said: "Incorrect API key provided: sk-wrong. ' +
          'You can find your API key at https://platform.openai.com/account/api-keys." ' +
          "Create a new key on platform.openai.com and add it in Settings, under AI & Analysis.",
      );
      assert.equal(await field.inputValue(), "sk-wrong");
      assert.equal((await must(page, "get_api_key_status")).configured, false);
      for (const width of [1280, 1024]) {
        await page.setViewportSize({ width, height: width === 1280 ? 800 : 700 });
        await shot(page, `settings-cloud-refused-${width}`);
      }
      await page.setViewportSize({ width: 1280, height: 800 });

      // Enter in the field verifies, as in every other form. The provider's own refusal is told
      // as a sentence naming it, what it said and what to do, not as its JSON.
      await field.fill(barredKey);
      await field.press("Enter");
      const said = 'OpenAI refused the API key (403 Forbidden). It said: "Project proj_abc does not have access to model gpt-4o-mini". ' +
        "The key may not be allowed to do this: check your account on platform.openai.com, or create a new key there and add it in Settings, under AI & Analysis.";
      await page.getByRole("alert").getByText(said, { exact: true }).waitFor({ timeout: 30000 });
      assert.equal((await must(page, "get_api_key_status")).configured, false);
      for (const width of [1280, 1024]) {
        await page.setViewportSize({ width, height: width === 1280 ? 800 : 700 });
        await shot(page, `settings-cloud-provider-refused-${width}`);
      }
      await page.setViewportSize({ width: 1280, height: 800 });

      await page.getByRole("button", { name: "Anthropic", exact: true }).click();
      assert.equal(await field.getAttribute("placeholder"), "sk-ant-...");
      await field.fill(`  ${goodKey}  `);
      assert.equal(await page.getByRole("alert").count(), 0);
      await page.getByRole("button", { name: "Show API key" }).click();
      assert.equal(await field.getAttribute("type"), "text");
      // Showing the key is no submission.
      assert.equal((await must(page, "get_api_key_status")).configured, false);
      await page.getByRole("button", { name: "Save & Verify" }).click();
      await page.getByText("Anthropic key verified successfully").waitFor({ timeout: 30000 });
      assert.equal(await page.getByLabel("API Key", { exact: true }).count(), 0);
      // The field has gone with the save: the focus is on what the save said, not dropped to the page.
      await eventually(page, async () => (await page.evaluate(() => document.activeElement?.textContent ?? "")) === "Anthropic key verified successfully",
        { what: "the focus on the verified key's message" });
      for (const width of [1280, 1024]) {
        await page.setViewportSize({ width, height: width === 1280 ? 800 : 700 });
        await shot(page, `settings-cloud-verified-${width}`);
      }
      await page.setViewportSize({ width: 1280, height: 800 });
      const status = await must(page, "get_api_key_status");
      assert.deepEqual([status.configured, status.provider], [true, "anthropic"]);
      await page.getByText("Active key").waitFor();
      await page.getByText(status.masked_key, { exact: true }).waitFor();
      await shot(page, "settings-cloud-saved");

      await page.getByRole("button", { name: "Remove" }).click();
      await page.getByLabel("API Key", { exact: true }).waitFor();
      assert.equal(await page.getByText("Active key").count(), 0);
      assert.equal((await must(page, "get_api_key_status")).configured, false);
    });
  });

  it("Cloud Mode says what goes to the provider and where the key is kept; the analyst is Active only with a key", async (t) => {
    await withSettings(t, { installed: false, need: keyCommands }, async (page) => {
      await tile(page, "Cloud Mode").click();
      await page.getByTestId("cloud-panel").waitFor();
      const sends = (provider) =>
        `Each question you ask Kavel goes to ${provider} together with the recent conversation and a summary of your records: your business profile, bank balances, recent transactions and customers with their totals.`;
      const kept = (provider) => `Your API key is kept in your desktop's keyring, not in a file, and is sent only to ${provider}, with each request.`;
      const either = "OpenAI or Anthropic (the provider of your API key)";
      await eventually(page, async () => (await advanced(page).textContent()).includes(sends(either)), { what: "the Advanced note" });
      assert.ok((await advanced(page).textContent()).includes(kept(either)));
      assert.equal((await page.getByTestId("key-note").textContent()).trim(), kept("OpenAI"));
      assert.equal((await page.getByTestId("cloud-sends").textContent()).trim(), sends("OpenAI"));
      const card = await page.getByRole("region", { name: "AI & Analysis" }).textContent();
      for (const claim of [/never leaves this device/i, /never saved to disk/i, /not transmitted/i, /OS keychain/i]) {
        assert.doesNotMatch(card + (await advanced(page).textContent()), claim);
      }
      for (const width of [1280, 1024]) {
        await page.setViewportSize({ width, height: width === 1280 ? 800 : 700 });
        await shot(page, `settings-cloud-texts-${width}`);
        await shot(page, `settings-cloud-advanced-${width}`, advanced(page));
      }
      await page.setViewportSize({ width: 1280, height: 800 });

      // No key yet: the analyst says so instead of a green "Active".
      await viaMenu(page, "chat");
      const note = page.getByTestId("readiness-note");
      await note.waitFor({ timeout: 15000 });
      assert.equal((await note.textContent()).trim(), "No API key is saved for Cloud Mode. Add one in Settings, under AI & Analysis.");
      assert.equal(await page.getByText("Active", { exact: true }).count(), 0);
      await page.getByText("Not ready", { exact: true }).waitFor();
      await page.getByText(
        "Your questions, the recent conversation and a summary of your records go to OpenAI (not used for training). Your API key is kept in your desktop's keyring.",
        { exact: true },
      ).waitFor();
      await screenshot(page, "chat-cloud-no-key");

      await viaMenu(page, "settings");
      await tile(page, "Cloud Mode").waitFor({ timeout: 15000 });
      await page.getByRole("button", { name: "Anthropic", exact: true }).click();
      await page.getByLabel("API Key", { exact: true }).fill(goodKey);
      await page.getByRole("button", { name: "Save & Verify" }).click();
      await page.getByText("Active key").waitFor({ timeout: 30000 });
      await eventually(page, async () => (await advanced(page).textContent()).includes(sends("Anthropic")), { what: "the note names Anthropic" });
      assert.ok((await advanced(page).textContent()).includes(kept("Anthropic")));

      await viaMenu(page, "chat");
      await page.getByText("Active", { exact: true }).waitFor({ timeout: 15000 });
      assert.equal(await page.getByTestId("readiness-note").count(), 0);
      await page.getByText(/go to Anthropic \(not used for training\)/).waitFor();
      await screenshot(page, "chat-cloud-with-key");
      // The keyring outlives this suite's host: leave it without a key, as the next journeys expect.
      await must(page, "delete_api_key", {});
    });
  });

  it("the assistants are Active only while the local server answers with their model", async (t) => {
    await withSettings(t, { installed: true, need: [...runtimeCommands, ...helpCommands], settings: { ai_mode: "local" } }, async (page, server) => {
      // No model chosen: Settings names the one that answers, the back end's default.
      await page.getByTestId("local-panel").getByText("Standard AI Model", { exact: true }).waitFor();
      assert.equal(await page.getByText("Not set").count(), 0);
      // No server: Settings says so and offers to start it.
      await page.getByText("Local AI is not running").waitFor({ timeout: 15000 });
      await page.getByRole("button", { name: "Start Local AI" }).waitFor();
      for (const width of [1280, 1024]) {
        await page.setViewportSize({ width, height: width === 1280 ? 800 : 700 });
        await shot(page, `settings-private-stopped-${width}`);
      }

      const open = page.getByRole("button", { name: "Open Dorro help assistant" });
      const dialog = page.getByRole("dialog", { name: "Dorro" });
      const dot = (state) => dialog.locator(`[aria-label="${state}"]`);
      const note = (scope) => scope.getByTestId("readiness-note");
      const stopped = "Local AI is not running. Start it to get answers.";

      // The help assistant without a server: a neutral dot, the reason, and its failed turn with one full stop.
      for (const width of [1280, 1024]) {
        await page.setViewportSize({ width, height: width === 1280 ? 800 : 700 });
        await open.click();
        await dot("Dorro is not ready").waitFor({ timeout: 15000 });
        assert.equal((await note(dialog).textContent()).replace("Start Local AI", "").trim(), stopped);
        assert.equal(await dialog.locator(".dot--green").count(), 0);
        const input = dialog.getByPlaceholder("Type a message...");
        await input.fill("How do I add a vendor?");
        await input.press("Enter");
        // The failed turn names the state the note names, not a fix that does nothing.
        await dialog.locator(".dorro__bubble--assistant").last().getByText(stopped, { exact: true }).waitFor({ timeout: 15000 });
        await screenshot(page, `help-no-server-${width}`);
        await page.keyboard.press("Escape");
        await dialog.waitFor({ state: "detached" });
      }
      await page.setViewportSize({ width: 1280, height: 800 });

      // The analyst in Private Mode without a server: not Active; its Start button brings the server up.
      await viaMenu(page, "chat");
      await note(page).waitFor({ timeout: 15000 });
      assert.equal((await note(page).textContent()).replace("Start Local AI", "").trim(), stopped);
      assert.equal(await page.getByText("Active", { exact: true }).count(), 0);
      await screenshot(page, "chat-local-stopped");
      rmSync(runtime.signal, { force: true });
      await note(page).getByRole("button", { name: "Start Local AI" }).click();
      await fileAppears(runtime.signal);
      await server.listen();
      // Up, but without the analyst's model: still not Active, and it says which model is missing.
      await note(page).getByText("The model Standard AI Model is not downloaded.", { exact: false }).waitFor({ timeout: 30000 });
      assert.equal(await page.getByText("Active", { exact: true }).count(), 0);

      server.state.models = ["llama3:8b"];
      // The chat screen reads the runtime's status each time it is shown.
      await viaMenu(page, "settings");
      await page.getByRole("heading", { name: "AI & Analysis" }).waitFor({ timeout: 15000 });
      await viaMenu(page, "chat");
      await page.getByText("Active", { exact: true }).waitFor({ timeout: 15000 });
      assert.equal(await note(page).count(), 0);

      // Dorro needs its own model on that server.
      await open.click();
      await note(dialog).getByText("The model llama3.2:3b is not downloaded.", { exact: false }).waitFor({ timeout: 15000 });
      await dot("Dorro is not ready").waitFor();
      await page.keyboard.press("Escape");
      await dialog.waitFor({ state: "detached" });
      server.state.models = ["llama3:8b", "llama3.2:3b"];
      await open.click();
      await dot("Dorro is ready").waitFor({ timeout: 15000 });
      assert.equal(await note(dialog).count(), 0);
      await screenshot(page, "help-ready");
    });
  });

  it("the help dialog sends the conversation in help mode, hides markers and starts afresh when reopened", async (t) => {
    await withSettings(t, { installed: false, need: helpCommands }, async (page, server) => {
      const open = page.getByRole("button", { name: "Open Dorro help assistant" });
      const dialog = page.getByRole("dialog", { name: "Dorro" });
      const input = dialog.getByPlaceholder("Type a message...");
      const greeting = "Hi! I'm Dorro, your Vantrel assistant. How can I help you today?";

      // With no server, the failure becomes Dorro's own turn.
      await open.click();
      await dialog.getByText("Help Assistant").waitFor();
      assert.ok(await input.evaluate((el) => el === document.activeElement));
      await input.fill("How do I connect Xero?");
      await input.press("Enter");
      const failed = "Local AI (Ollama) is not installed on this computer. Install Ollama, then start it here.";
      await dialog.locator(".dorro__bubble--assistant").last().getByText(failed, { exact: true }).waitFor({ timeout: 15000 });
      await screenshot(page, "help-failed");

      await server.listen();
      server.state.reply = () => "Open **Connect Data** in the sidebar and choose Xero. [CONFIGURE_AI:type=local]";
      await input.fill("Thanks, and now?");
      await dialog.getByRole("button", { name: "Send" }).click();
      // Rendered as the analyst's answers are: no raw Markdown.
      const reply = dialog.locator(".dorro__bubble--assistant").last();
      await reply.locator("strong", { hasText: "Connect Data" }).waitFor({ timeout: 15000 });
      assert.equal((await reply.innerText()).trim(), "Open Connect Data in the sidebar and choose Xero.");
      const sent = server.state.chats[0];
      assert.equal(sent.model, "llama3.2:3b");
      assert.equal(sent.messages[0].role, "system");
      for (const absent of ["Team", "Roster", "Open Compliance", "Chat screen", "Import File", "business profile"])
        assert.ok(!sent.messages[0].content.includes(absent), absent);
      // The screens, as the sidebar names them, go with every question.
      assert.equal(sent.messages[1].role, "system");
      assert.equal(sent.messages[1].content, [
        "The screens of this application, as its sidebar names them (there are no others):",
        "- Dashboard",
        "- Kavel (the business analyst's chat)",
        "- Know Your Numbers: Revenue & Sales, Expenses & Costs, Labor Costs, Profitability, Cash Flow, Customers, Key Metrics",
        "- Connect Data (data sources: importing files and connecting Xero or QuickBooks)",
        "- Wardel (compliance documents)",
        "- Settings",
      ].join("\n"));
      assert.deepEqual(sent.messages.slice(2), [
        { role: "assistant", content: greeting },
        { role: "user", content: "How do I connect Xero?" },
        { role: "assistant", content: failed },
        { role: "user", content: "Thanks, and now?" },
      ]);
      for (const width of [1280, 1024]) {
        await page.setViewportSize({ width, height: width === 1280 ? 800 : 700 });
        await screenshot(page, `help-reply-${width}`);
      }
      await page.setViewportSize({ width: 1280, height: 800 });

      await page.keyboard.press("Escape");
      await dialog.waitFor({ state: "detached" });
      await open.click();
      await dialog.getByText(greeting).waitFor();
      assert.equal(await dialog.locator(".dorro__bubble").count(), 1);
      await dialog.getByRole("button", { name: "Close Dorro help" }).click();
      await dialog.waitFor({ state: "detached" });
    });
  });
});
