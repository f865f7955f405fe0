import { useRef, type ClipboardEvent, type KeyboardEvent } from "react";
import { applyCodeChange, backspaceTarget } from "./rules";

/** Eight one-digit boxes; pasting a whole code fills them from the box pasted into. */
export function CodeEntry({ code, onChange, disabled }: { code: string[]; onChange: (code: string[]) => void; disabled?: boolean }) {
  const boxes = useRef<(HTMLInputElement | null)[]>([]);

  const change = (index: number, value: string) => {
    const next = applyCodeChange(code, index, value);
    if (!next) return;
    onChange(next.code);
    if (next.focus !== null) boxes.current[next.focus]?.focus();
  };

  // A pasted code goes through whole: the box's length limit would cut
  // "1234-5678" short before the change rule sees it.
  const paste = (index: number, e: ClipboardEvent<HTMLInputElement>) => {
    const text = e.clipboardData.getData("text");
    if (text.length <= 1) return;
    e.preventDefault();
    change(index, text);
  };

  const keyDown = (index: number, e: KeyboardEvent<HTMLInputElement>) => {
    if (e.key !== "Backspace") return;
    const target = backspaceTarget(code, index);
    if (target !== null) boxes.current[target]?.focus();
  };

  return (
    <div className="code-entry" role="group" aria-label="Verification code">
      {code.map((digit, i) => (
        <input
          key={i}
          ref={(el) => {
            boxes.current[i] = el;
          }}
          className="code-entry__box"
          type="text"
          inputMode="numeric"
          autoComplete={i === 0 ? "one-time-code" : "off"}
          autoFocus={i === 0}
          maxLength={8}
          value={digit}
          disabled={disabled}
          aria-label={`Digit ${i + 1}`}
          onChange={(e) => change(i, e.target.value)}
          onKeyDown={(e) => keyDown(i, e)}
          onPaste={(e) => paste(i, e)}
          onFocus={(e) => e.target.select()}
        />
      ))}
    </div>
  );
}
