// The wizard from the keyboard: each step opens with the focus on its first
// question, and the step indicator lists the same steps from the first step on.
import { act } from "react";
import { afterEach, beforeEach, expect, it } from "vitest";
import { setTransportForTests } from "../ipc/core";
import { render, settle, waitForScreen } from "../test/render";
import { OnboardingWizard } from "./OnboardingWizard";

beforeEach(() => {
  setTransportForTests(async (cmd) => {
    if (cmd === "get_ollama_status") return { installed: true, running: true, models: ["llama3:8b"] };
    // The business row, the saves and the connection checks: nothing there, nothing refused.
    return null;
  });
});
afterEach(() => setTransportForTests(null));

const indicator = () =>
  [...document.querySelectorAll(".step-indicator__step")].map((li) => `${li.className.replace(/.*is-/, "")} ${li.textContent}`);
const button = (name: string) => [...document.querySelectorAll("button")].find((b) => b.textContent?.includes(name))!;
const press = (element: HTMLElement) => act(async () => element.click());

it.each([
  // Country, then the step that follows: its first question has the focus.
  ["Australia", "Search awards", ["done Country", "current 2Award", "todo 3Meet Kavel", "todo 4Data Source"]],
  ["New Zealand", "What would you like to name your AI advisor?",
    ["done Country", "skipped Award (not needed)", "current 2Meet Kavel", "todo 3Data Source"]],
])("%s: the next step opens on %s", async (country, question, steps) => {
  await render(<OnboardingWizard onComplete={() => {}} />);
  // From the first step on, the indicator lists every step.
  expect(indicator()).toEqual(["current 1Country", "todo 2Award", "todo 3Meet Kavel", "todo 4Data Source"]);
  expect(document.activeElement?.textContent).toContain("Australia");
  await press(button(country));
  await press(button("Continue"));
  const focused = await waitForScreen(() => {
    const active = document.activeElement as HTMLInputElement | null;
    expect(active?.tagName).toBe("INPUT");
    return active!;
  });
  const label = focused.getAttribute("aria-label") ?? focused.closest("label")?.querySelector(".field__label")?.textContent;
  expect(label).toBe(question);
  expect(indicator()).toEqual(steps);
  await settle();
});

it("the Meet Kavel step opens on its first question after the award step too", async () => {
  await render(<OnboardingWizard onComplete={() => {}} />);
  await press(button("Australia"));
  await press(button("Continue"));
  await waitForScreen(() => expect(document.activeElement?.getAttribute("aria-label")).toBe("Search awards"));
  await press(button("Something else"));
  await press(button("Continue"));
  await waitForScreen(() => expect(document.activeElement?.closest("label")?.textContent).toContain("What would you like to name your AI advisor?"));
  expect(indicator()).toEqual(["done Country", "done Award", "current 3Meet Kavel", "todo 4Data Source"]);
});

it("the Data Source step opens on its first choice", async () => {
  await render(<OnboardingWizard onComplete={() => {}} />);
  await press(button("New Zealand"));
  await press(button("Continue"));
  await waitForScreen(() => expect(document.activeElement?.tagName).toBe("INPUT"));
  await press(button("Continue"));
  await waitForScreen(() => expect(document.activeElement?.textContent).toContain("Connect to Xero"));
  expect(indicator()).toEqual(["done Country", "skipped Award (not needed)", "done Meet Kavel", "current 3Data Source"]);
  await settle();
});

it("Private on a computer without the local runtime is not shown as chosen, and the note says why", async () => {
  setTransportForTests(async (cmd) => (cmd === "get_ollama_status" ? { installed: false, running: false, models: [] } : null));
  await render(<OnboardingWizard onComplete={() => {}} />);
  await press(button("New Zealand"));
  await press(button("Continue"));
  const privateCard = () => [...document.querySelectorAll<HTMLElement>('[role="radio"]')].find((r) => r.textContent?.includes("Private"))!;
  await waitForScreen(() => expect(document.querySelector('[data-testid="readiness-note"]')?.textContent).toContain("not installed"));
  expect(privateCard().getAttribute("aria-checked")).toBe("false");
  expect(privateCard().getAttribute("aria-describedby")).toBe("private-unavailable");
  expect(document.querySelector('[data-testid="mode-note"]')?.textContent).toBe(
    "Private needs Local AI on this computer, so no mode is saved yet. Choose Cloud, or install Ollama and choose Private in Settings anytime.",
  );
  await settle();
});
