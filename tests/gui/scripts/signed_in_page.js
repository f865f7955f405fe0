// The start of a page script for the real window: small helpers over the
// page, then signing in as EMAIL with PASSWORD (defined before this text by
// the test). A good sign-in reloads the page, which runs the whole script
// again; past this point the page is signed in and not at onboarding.
const call = async (cmd, args = {}) => {
  const reply = await window.webkit.messageHandlers.vantrel.postMessage({ cmd, args });
  return typeof reply === "string" ? JSON.parse(reply) : reply;
};
const $ = (selector) => document.querySelector(selector);
const $$ = (selector) => [...document.querySelectorAll(selector)];
const text = (element) => element?.textContent.trim() ?? null;
const byText = (selector, wanted) => $$(selector).find((e) => text(e) === wanted);
// Resolves with what `find` finds, looking again whenever the page changes.
const until = (find) => new Promise((resolve) => {
  const check = () => {
    const found = find();
    if (!found) return;
    observer.disconnect();
    resolve(found);
  };
  const observer = new MutationObserver(check);
  observer.observe(document.documentElement, { subtree: true, childList: true, attributes: true, characterData: true });
  check();
});
const frame = () => new Promise((resolve) => requestAnimationFrame(() => resolve()));
// The window has drawn what the page shows once the frame that paints it and the next have passed.
const drawn = async () => {
  for (let i = 0; i < 3; i++) await frame();
};
// Typed as a person would: React hears the input event.
const type = (input, value) => {
  Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(input, value);
  input.dispatchEvent(new Event("input", { bubbles: true }));
};

const start = await until(() => $("a[href='/account']") ?? $("input[placeholder='you@yourbusiness.com.au']")
  ?? (location.pathname.startsWith("/onboarding") ? "onboarding" : null));
if (start === "onboarding") throw new Error("signed in, but sent to onboarding");
if (start.tagName === "INPUT") {
  if (sessionStorage.getItem("signed-in")) throw new Error("back on the sign-in screen after signing in");
  type(start, EMAIL);
  type($("input[placeholder='Your password']"), PASSWORD);
  sessionStorage.setItem("signed-in", "yes");
  byText("button", "Sign In").click();
  // A good sign-in reloads the page, which runs this script again; a refused one says why.
  const refusal = await until(() => $("[role='alert']"));
  throw new Error(`sign-in refused: ${text(refusal)}`);
}
