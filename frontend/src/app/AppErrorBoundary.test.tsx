import { afterEach, describe, expect, it, vi } from "vitest";
import { render, type Rendered } from "../test/render";
import { AppErrorBoundary } from "./AppErrorBoundary";

let shown: Rendered | null = null;
afterEach(() => {
  shown?.unmount();
  vi.restoreAllMocks();
});

function Thrower({ value }: { value: unknown }): never {
  throw value;
}

describe("AppErrorBoundary", () => {
  it.each([
    [new Error("Cannot read properties of undefined"), "Cannot read properties of undefined"],
    [{ code: 7 }, ""], // a thrown value without a message still shows the card, detail empty
    ["plain text", ""],
  ])("shows the card for %j", async (value, detail) => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    shown = await render(<AppErrorBoundary><Thrower value={value} /></AppErrorBoundary>);
    const c = shown.container;
    expect(c.querySelector("h1")?.textContent).toBe("Something went wrong");
    expect(c.textContent).toContain("An unexpected error occurred. Please try reloading the app.");
    expect(c.querySelector("pre")?.textContent).toBe(detail);
    expect(c.querySelector("button")?.textContent).toContain("Reload App");
  });

  it("renders its children while nothing throws", async () => {
    shown = await render(<AppErrorBoundary><p>fine</p></AppErrorBoundary>);
    expect(shown.container.textContent).toBe("fine");
  });
});
