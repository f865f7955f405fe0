import { useEffect, useState } from "react";
import { flushSync } from "react-dom";

/**
 * What the date fields inside `element` (the form's, once shown) have refused and still show: a date the
 * field could not read (31/04/2027) is put back with the reason under the
 * field and the field marked invalid until the owner edits it. The form must
 * not be sent meanwhile, or the record would be stored without the date the
 * owner typed. `formProblems` are the form's own reasons shown at a date
 * field (dates out of order), which are not refusals.
 */
export function useRefusedDates(element: HTMLElement | null, formProblems: readonly (string | null)[]): string[] {
  const [shown, setShown] = useState<string[]>([]);
  useEffect(() => {
    if (!element) {
      setShown([]);
      return;
    }
    const read = () => {
      const reasons = [...element.querySelectorAll<HTMLInputElement>('.date-input input[aria-invalid="true"]')]
        .map((input) => {
          const described = input.getAttribute("aria-describedby");
          return (described && element.ownerDocument.getElementById(described)?.textContent) || "";
        })
        .filter((reason) => reason !== "");
      setShown((old) => (old.length === reasons.length && old.every((r, i) => r === reasons[i]) ? old : reasons));
    };
    read();
    // Taken in at once: a press of the save button that follows the refusal sees it.
    const watch = new MutationObserver(() => flushSync(read));
    watch.observe(element, { subtree: true, childList: true, characterData: true, attributes: true, attributeFilter: ["aria-invalid", "aria-describedby"] });
    return () => watch.disconnect();
  }, [element]);
  return shown.filter((reason) => !formProblems.includes(reason));
}
