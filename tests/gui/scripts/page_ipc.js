// Runs inside the real window's page (async function body). Returns what the
// page saw of the back end; the shell test compares it.
const channel = window.webkit.messageHandlers.vantrel;
const call = async (cmd, args) => {
  try {
    return { ok: JSON.parse(await channel.postMessage({ cmd, args })) };
  } catch (e) {
    return { err: e.message };
  }
};
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const out = {};
out.greet = await call("greet", { name: "Ann" });
out.no_such = await call("no_such", {});
out.exit = await call("plugin:process|exit", { code: 0 });
out.title = await call("plugin:window|title", {});
out.name = await call("plugin:app|name", {});

// Events sent from a back-end worker thread arrive in order, and stop after unlisten.
const seen = [];
const previous = window.__VANTREL_IPC__;
window.__VANTREL_IPC__ = { runCallback: (handler, event) => seen.push([handler, event.event, event.payload]) };
const eventId = (await call("plugin:event|listen", { event: "tick", target: { kind: "Any" }, handler: 42 })).ok;
await call("test_emit_from_worker", { event: "tick", count: 20 });
for (let i = 0; i < 50 && seen.length < 20; i++) await sleep(20);
await call("plugin:event|unlisten", { event: "tick", eventId });
await call("test_emit_from_worker", { event: "tick", count: 3 });
await sleep(300);
window.__VANTREL_IPC__ = previous;
out.events = seen;

// The policy keeps the page from reaching addresses outside its connect sources.
let violated = null;
document.addEventListener("securitypolicyviolation", (e) => { violated = e.violatedDirective; });
try {
  await fetch("http://127.0.0.2:9/outside");
  out.fetch = "allowed";
} catch {
  out.fetch = "blocked";
}
await sleep(100);
out.violated = violated;
return out;
