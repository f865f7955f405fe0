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
// Resolves once `ready()` holds, looked at whenever something arrives; gives up after a minute.
let arrived = () => {};
const until = (ready) => new Promise((resolve) => {
  const timer = setTimeout(resolve, 60000);
  arrived = () => { if (ready()) { clearTimeout(timer); resolve(); } };
  arrived();
});
const out = {};
out.greet = await call("greet", { name: "Ann" });
out.no_such = await call("no_such", {});
out.exit = await call("plugin:process|exit", { code: 0 });
out.title = await call("plugin:window|title", {});
out.name = await call("plugin:app|name", {});

// Events sent from a back-end worker thread arrive in order, and stop after unlisten.
const seen = [];
const later = [];
const previous = window.__VANTREL_IPC__;
window.__VANTREL_IPC__ = {
  runCallback: (handler, event) => {
    (handler === 43 ? later : seen).push([handler, event.event, event.payload]);
    arrived();
  },
};
const eventId = (await call("plugin:event|listen", { event: "tick", target: { kind: "Any" }, handler: 42 })).ok;
await call("test_emit_from_worker", { event: "tick", count: 20 });
await until(() => seen.length >= 20);
await call("plugin:event|unlisten", { event: "tick", eventId });
// A second listener hears the ticks sent after unlisten. Each tick goes to the
// listeners in the order they listened, so by the time this one has the last
// tick, a first listener still listening would have had them all.
const laterId = (await call("plugin:event|listen", { event: "tick", target: { kind: "Any" }, handler: 43 })).ok;
await call("test_emit_from_worker", { event: "tick", count: 3 });
await until(() => later.length >= 3);
await call("plugin:event|unlisten", { event: "tick", eventId: laterId });
window.__VANTREL_IPC__ = previous;
out.events = seen;
out.later = later.map((e) => e[2]);

// The policy keeps the page from reaching addresses outside its connect sources.
let violated = null;
document.addEventListener("securitypolicyviolation", (e) => {
  violated = e.violatedDirective;
  arrived();
});
try {
  await fetch("http://127.0.0.2:9/outside");
  out.fetch = "allowed";
} catch {
  out.fetch = "blocked";
}
// The report is an event of its own, not bound to the fetch's failure.
await until(() => violated !== null);
out.violated = violated;
return out;
