// The page's own confirmation: a delete runs only on its button, whatever else the user does
// (Cancel, Escape, Enter on the first focus, leaving the screen); and every sign-out asks first.
import { act, useState } from "react";
import { afterEach, describe, expect, it } from "vitest";
import { useSignOut } from "../layout/useSignOut";
import type { SignOutSteps } from "../layout/signOut";
import { render, type Rendered } from "../test/render";
import { useConfirmation } from "./useConfirmation";

let shown: Rendered | null = null;
afterEach(() => {
  shown?.unmount();
  shown = null;
});

const question = () => document.querySelector<HTMLElement>('[role="alertdialog"]');
const button = (name: string) =>
  [...(question()?.querySelectorAll("button") ?? [])].find((b) => b.textContent === name) ?? null;
const click = (element: HTMLElement | null) => act(async () => element!.click());
const escape = () =>
  act(async () => {
    (document.activeElement ?? document.body).dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true }));
  });

/** A screen with one record and its delete button, counting the deletes that ran. */
function VendorRow({ deleted }: { deleted: string[] }) {
  const { confirm, confirmation } = useConfirmation();
  const [answers, setAnswers] = useState<boolean[]>([]);
  const remove = async () => {
    const yes = await confirm({ title: 'Delete vendor "Reece Plumbing"?', confirmLabel: "Delete" });
    setAnswers((a) => [...a, yes]);
    if (yes) deleted.push("Reece Plumbing");
  };
  return (
    <>
      <button type="button" onClick={() => void remove()}>Delete row</button>
      <output>{answers.join(",")}</output>
      {confirmation}
    </>
  );
}

describe("useConfirmation", () => {
  it.each([
    ["Cancel", () => click(button("Cancel"))],
    ["Escape", escape],
  ])("%s keeps the record and closes the question", async (_, answer) => {
    const deleted: string[] = [];
    shown = await render(<VendorRow deleted={deleted} />);
    await click(shown.container.querySelector("button"));
    expect(question()?.getAttribute("aria-labelledby")).toBeTruthy();
    expect(document.getElementById(question()!.getAttribute("aria-labelledby")!)?.textContent).toBe(
      'Delete vendor "Reece Plumbing"?',
    );
    await answer();
    expect(question()).toBeNull();
    expect(deleted).toEqual([]);
    expect(shown.container.querySelector("output")?.textContent).toBe("false");
  });

  it("starts with the focus on Cancel, so a stray Enter cannot delete", async () => {
    const deleted: string[] = [];
    shown = await render(<VendorRow deleted={deleted} />);
    await click(shown.container.querySelector("button"));
    expect(document.activeElement).toBe(button("Cancel"));
  });

  it("deletes on its own button only", async () => {
    const deleted: string[] = [];
    shown = await render(<VendorRow deleted={deleted} />);
    await click(shown.container.querySelector("button"));
    await click(button("Delete"));
    expect(deleted).toEqual(["Reece Plumbing"]);
    expect(question()).toBeNull();
  });

  it("answers no when the screen goes away while it asks, and when a second question replaces it", async () => {
    const answers: boolean[] = [];
    let ask: (() => Promise<void>) | null = null;
    function Asker() {
      const { confirm, confirmation } = useConfirmation();
      ask = async () => void answers.push(await confirm({ title: "Delete?", confirmLabel: "Delete" }));
      return <>{confirmation}</>;
    }
    shown = await render(<Asker />);
    let first!: Promise<void>;
    await act(async () => void (first = ask!()));
    let second!: Promise<void>;
    await act(async () => void (second = ask!()));
    await first;
    expect(answers).toEqual([false]);
    shown.unmount();
    shown = null;
    await second;
    expect(answers).toEqual([false, false]);
  });
});

describe("useSignOut", () => {
  function SignOutButton({ steps }: { steps: SignOutSteps }) {
    const { signOut, signingOut, confirmation } = useSignOut(steps);
    return (
      <>
        <button type="button" disabled={signingOut} onClick={() => void signOut()}>Sign out</button>
        {confirmation}
      </>
    );
  }
  const recording = () => {
    const ran: string[] = [];
    const steps: SignOutSteps = {
      clearLocalData: async () => void ran.push("sign_out_clear_all_data"),
      forgetRoute: () => void ran.push("forget route"),
      endSession: async () => void ran.push("signOutSession"),
      reload: () => void ran.push("reload"),
    };
    return { ran, steps };
  };

  it("asks, saying the data on this computer goes, and Cancel clears nothing", async () => {
    const { ran, steps } = recording();
    shown = await render(<SignOutButton steps={steps} />);
    await click(shown.container.querySelector("button"));
    expect(question()?.textContent).toContain("removes this business's data from this computer");
    expect(document.activeElement).toBe(button("Cancel"));
    await click(button("Cancel"));
    expect(ran).toEqual([]);
  });

  it("runs the whole sign-out once confirmed", async () => {
    const { ran, steps } = recording();
    shown = await render(<SignOutButton steps={steps} />);
    await click(shown.container.querySelector("button"));
    await click(button("Sign out"));
    expect(ran).toEqual(["sign_out_clear_all_data", "forget route", "signOutSession", "reload"]);
  });
});
