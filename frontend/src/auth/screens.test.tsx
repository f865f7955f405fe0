// Component behaviour that the pure rules do not show: focus moves of the code
// boxes and the eye button that only changes the password's visibility.
import { act, useState } from "react";
import { afterEach, describe, expect, it } from "vitest";
import { MemoryRouter } from "react-router-dom";
import { render, type Rendered } from "../test/render";
import { CodeEntry } from "./CodeEntry";
import { emptyCode } from "./rules";
import { SignInPage } from "./SignInPage";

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
