// The confirmation screen's handling of link events: one completion at a
// time, none after success, recovery links ignored, and the link kept across
// the root's reload handled exactly once.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { MemoryRouter } from "react-router-dom";
import { setTransportForTests } from "../ipc/core";
import type { AuthDeepLink } from "../ipc/commands.generated";
import { render, settle, type Rendered } from "../test/render";
import { EmailConfirmationPage } from "./EmailConfirmationPage";
import { keepConfirmationLink, pendingConfirmationLinkKey } from "./links";

let shown: Rendered | null = null;
let handlers: number[];

const signupLink = "vantrel://auth/callback#access_token=a&refresh_token=r&type=signup";
const recoveryLink = "vantrel://auth/callback#access_token=a&refresh_token=r&type=recovery";

// Enough of the back end's link parser for these links.
function parse(url: string): AuthDeepLink {
  const pairs = new URLSearchParams(url.split("#")[1] ?? "");
  return {
    link_type: pairs.get("type") ?? "unknown",
    access_token: pairs.get("access_token"),
    refresh_token: pairs.get("refresh_token"),
    raw_url: url,
  };
}

beforeEach(() => {
  handlers = [];
  sessionStorage.clear();
  setTransportForTests(async (cmd, args) => {
    if (cmd === "plugin:event|listen") {
      handlers.push(Number(args.handler));
      return handlers.length;
    }
    if (cmd === "handle_deeplink") return parse(String(args.url));
    return null;
  });
});
afterEach(() => {
  shown?.unmount();
  shown = null;
  setTransportForTests(null);
  vi.useRealTimers();
});

async function open(confirm: (link: AuthDeepLink) => Promise<void>, loadAt = vi.fn()) {
  shown = await render(
    <MemoryRouter initialEntries={["/email-confirmation"]}>
      <EmailConfirmationPage confirm={confirm} loadAt={loadAt} />
    </MemoryRouter>,
  );
  await settle();
  return loadAt;
}

async function emit(url: string) {
  for (const handler of handlers) {
    window.__VANTREL_IPC__!.runCallback(handler, { event: "deep-link-received", id: 1, payload: url });
  }
  await settle();
}

const text = () => shown!.container.textContent ?? "";

describe("EmailConfirmationPage", () => {
  it("says it waits for the link only once it listens for it", async () => {
    let answerListen!: () => void;
    setTransportForTests((cmd, args) => {
      if (cmd !== "plugin:event|listen") return Promise.resolve(null);
      handlers.push(Number(args.handler));
      return new Promise((r) => (answerListen = () => r(handlers.length)));
    });
    await open(vi.fn());
    expect(text()).not.toContain("Waiting for confirmation");
    answerListen();
    await settle();
    expect(text()).toContain("Waiting for confirmation");
  });

  it("runs one completion at a time and none after success", async () => {
    let finish!: () => void;
    const confirm = vi.fn(() => new Promise<void>((r) => (finish = r)));
    const loadAt = await open(confirm);
    expect(text()).toContain("Waiting for confirmation");
    await emit(signupLink);
    expect(text()).toContain("Confirming your email...");
    await emit(signupLink); // a second click while the first runs
    expect(confirm).toHaveBeenCalledTimes(1);
    finish();
    await settle();
    expect(text()).toContain("Email confirmed!");
    await emit(signupLink);
    expect(confirm).toHaveBeenCalledTimes(1);
    await settle(1600);
    expect(loadAt).toHaveBeenCalledWith("/onboarding");
  });

  it("ignores recovery links and retries after a failure", async () => {
    const confirm = vi.fn<(link: AuthDeepLink) => Promise<void>>()
      .mockRejectedValueOnce("create_business_with_org failed")
      .mockResolvedValueOnce();
    await open(confirm);
    await emit(recoveryLink);
    expect(confirm).not.toHaveBeenCalled();
    expect(text()).toContain("Waiting for confirmation");
    await emit(signupLink);
    expect(text()).toContain("Email confirmation failed");
    expect(text()).toContain("Try signing in instead");
    await emit(signupLink);
    expect(text()).toContain("Email confirmed!");
    expect(confirm).toHaveBeenCalledTimes(2);
  });

  it("handles the link kept across the root's reload once", async () => {
    keepConfirmationLink(signupLink);
    const confirm = vi.fn(async () => {});
    await open(confirm);
    expect(confirm).toHaveBeenCalledTimes(1);
    expect(confirm.mock.calls[0]).toEqual([parse(signupLink)]);
    expect(sessionStorage.getItem(pendingConfirmationLinkKey)).toBeNull();
    expect(text()).toContain("Email confirmed!");
  });
});
