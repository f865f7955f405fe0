// Component behaviour that the pure rules do not show: focus moves of the code
// boxes, the eye button that only changes the password's visibility, and the
// business name held to its limit at the field.
import { act, useState } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { MemoryRouter } from "react-router-dom";
import { render, type Rendered } from "../test/render";
import { CodeEntry } from "./CodeEntry";
import { emptyCode } from "./rules";
import { SignInPage } from "./SignInPage";
import { SignUpPage } from "./SignUpPage";

const signUps = vi.hoisted(() => [] as string[]);
vi.mock("./flows", async (original) => ({
  ...(await original<typeof import("./flows")>()),
  signUp: async (form: { businessName: string }) => {
    signUps.push(form.businessName);
    return "code-sent" as const;
  },
}));

let shown: Rendered | null = null;
afterEach(() => {
  shown?.unmount();
  shown = null;
});

function type(input: HTMLInputElement, value: string) {
  const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!;
  act(() => {
    setter.call(input, value);
    input.dispatchEvent(new Event("input", { bubbles: true }));
  });
}

function Boxes() {
  const [code, setCode] = useState(emptyCode);
  return <CodeEntry code={code} onChange={setCode} />;
}

describe("CodeEntry", () => {
  it("spreads a pasted code, moves on after a digit and back on Backspace", async () => {
    shown = await render(<Boxes />);
    const boxes = [...shown.container.querySelectorAll<HTMLInputElement>(".code-entry__box")];
    expect(boxes).toHaveLength(8);
    type(boxes[0], "1234-5678");
    expect(boxes.map((b) => b.value).join("")).toBe("12345678");
    expect(document.activeElement).toBe(boxes[7]);
    type(boxes[3], "");
    type(boxes[3], "x");
    expect(boxes[3].value).toBe("");
    act(() => boxes[3].dispatchEvent(new KeyboardEvent("keydown", { key: "Backspace", bubbles: true })));
    expect(document.activeElement).toBe(boxes[2]);
    type(boxes[3], "9");
    expect(boxes[3].value).toBe("9");
    expect(document.activeElement).toBe(boxes[4]);
  });
});

describe("SignInPage", () => {
  it("the eye button changes only the password's visibility", async () => {
    shown = await render(<MemoryRouter><SignInPage /></MemoryRouter>);
    const password = shown.container.querySelector<HTMLInputElement>('input[placeholder="Your password"]')!;
    type(password, "secret 1");
    const eye = shown.container.querySelector<HTMLButtonElement>(".auth-field__eye")!;
    expect(eye.type).toBe("button");
    act(() => eye.click());
    expect(password.type).toBe("text");
    expect(password.value).toBe("secret 1");
    act(() => eye.click());
    expect(password.type).toBe("password");
    expect(password.value).toBe("secret 1");
  });
});

describe("SignUpPage", () => {
  it.each([
    ["x".repeat(201), "x".repeat(200)],
    ["🍳".repeat(201), "🍳".repeat(200)],
  ])("a business name past 200 characters is refused at the field and not sent", async (long, atLimit) => {
    signUps.length = 0;
    shown = await render(<MemoryRouter><SignUpPage /></MemoryRouter>);
    const input = (placeholder: string) => shown!.container.querySelector<HTMLInputElement>(`input[placeholder="${placeholder}"]`)!;
    type(input("Alex Morgan"), "Mia Chen");
    type(input("you@yourbusiness.com.au"), "mia@harbourcafe.com.au");
    type(input("At least 8 characters"), "long enough 1");
    type(input("Confirm your password"), "long enough 1");
    const name = input("Your business name");
    type(name, long);
    expect(name.getAttribute("aria-invalid")).toBe("true");
    expect(document.getElementById(name.getAttribute("aria-describedby")!)?.textContent).toBe("Business Name must be at most 200 characters.");
    const form = name.form!;
    await act(async () => form.requestSubmit());
    expect(signUps).toEqual([]);
    expect(document.activeElement).toBe(name);
    type(name, atLimit);
    expect(name.hasAttribute("aria-invalid")).toBe(false);
    await act(async () => form.requestSubmit());
    expect(signUps).toEqual([atLimit]);
  });
});
