// Where the focus goes once an upload has been deleted: its row and the delete button that asked
// are gone, and the focus must not fall to the page.
import { act, useState } from "react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { ImportRecord } from "../ipc/commands.generated";
import { setTransportForTests } from "../ipc/core";
import { render, waitForScreen, type Rendered } from "../test/render";
import { UploadCard } from "./ImportViews";
import type { ImportFlow } from "./useImportFlow";

const record = (filename: string): ImportRecord => ({
  id: filename, filename, upload_date: "2026-03-31T00:00:00Z", row_count: 12, column_names: ["Date", "Amount"],
});

/** The card over a list of uploads whose delete goes through (the question answered yes). */
function Uploads({ names }: { names: string[] }) {
  const [imports, setImports] = useState(names.map(record));
  const flow = {
    imports,
    busy: false,
    browse: async () => {},
    drop: () => {},
    openImport: async () => {},
    removeImport: async ({ id }: Pick<ImportRecord, "id">) => {
      await Promise.resolve();
      setImports((list) => list.filter((i) => i.id !== id));
      return true;
    },
  } as unknown as ImportFlow;
  return <UploadCard flow={flow} />;
}

let shown: Rendered | null = null;
beforeEach(() => setTransportForTests(async () => null));
afterEach(() => {
  shown?.unmount();
  shown = null;
  setTransportForTests(null);
});

const focusedLabel = () => (document.activeElement as HTMLElement | null)?.getAttribute("aria-label") ?? document.activeElement?.textContent;

// The first case also pays for the card's first render (its icons, the drop zone): a few
// hundred milliseconds alone, seconds when every core of the machine is busy.
describe("after an upload is deleted", { timeout: 20_000 }, () => {
  it.each([
    // files, the one deleted → where the focus goes
    [["a.csv", "b.csv", "c.csv"], "a.csv", "Delete b.csv"],
    [["a.csv", "b.csv", "c.csv"], "b.csv", "Delete c.csv"],
    [["a.csv", "b.csv", "c.csv"], "c.csv", "Delete b.csv"],
    [["a.csv"], "a.csv", "browse"],
  ])("of %j, deleting %s leaves the focus on %s", async (names, deleted, focused) => {
    shown = await render(<Uploads names={names} />);
    const button = document.querySelector<HTMLButtonElement>(`[aria-label="Delete ${deleted}"]`)!;
    await act(async () => {
      button.focus();
      button.click();
    });
    await waitForScreen(() => expect(document.querySelector(`[aria-label="Delete ${deleted}"]`)).toBeNull());
    await waitForScreen(() => expect(focusedLabel()).toBe(focused));
  });
});
