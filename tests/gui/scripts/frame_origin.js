// Runs inside the real window's page (async function body). Posts the same
// call from the page itself, from a child frame and without the page's own
// wrapper, and returns what each got.
const attempt = async (channel, message) => {
  try {
    return { ok: JSON.parse(await channel.postMessage(message)) };
  } catch (e) {
    return { err: e.message };
  }
};
const greet = { cmd: "greet", args: { name: "Ann" } };
const out = {};
out.own = await attempt(window.webkit.messageHandlers.vantrel, greet);

// A child frame has a channel of its own, and WebKit does not tell which frame posted.
const frame = document.createElement("iframe");
document.body.appendChild(frame);
out.child = await attempt(frame.contentWindow.webkit.messageHandlers.vantrel, greet);

// The channel's own method, as any frame's script could reach it.
const channel = window.webkit.messageHandlers.vantrel;
const raw = Object.getPrototypeOf(channel).postMessage;
out.unwrapped = await attempt({ postMessage: (m) => raw.call(channel, m) }, greet);
out.forged = await attempt({ postMessage: (m) => raw.call(channel, m) }, { ...greet, frameKey: "0".repeat(48) });

// Deeply nested arguments are refused with a clear text, not a crash.
out.deep = await attempt(window.webkit.messageHandlers.vantrel,
  { cmd: "greet", args: { name: "Ann", extra: JSON.parse("[".repeat(200) + "]".repeat(200)) } });
return out;
