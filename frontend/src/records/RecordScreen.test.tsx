// The record screens' shared delete and Xero import: what runs, in which
// order, for each answer and each failure.
import { act } from "react";
import { afterEach, describe, expect, it } from "vitest";
import { setTransportForTests } from "../ipc/core";
import { render, settle, type Rendered } from "../test/render";
import { XeroImportButton, useRecordRemoval, useXeroImport } from "./RecordScreen";

let shown: Rendered | null = null;
afterEach(() => {
  shown?.unmount();
  shown = null;
  setTransportForTests(null);
});

const button = (name: string, within: ParentNode = document) =>
  [...within.querySelectorAll("button")].find((b) => b.textContent === name) ?? null;
const click = (element: HTMLElement | null) => act(async () => element!.click());

type Vendor = { id: string; name: string };
const vendor: Vendor = { id: "v-1", name: "Reece Plumbing" };

function VendorRow({ steps, deleteFails }: { steps: string[]; deleteFails: boolean }) {
  const { remove, confirmation } = useRecordRemoval<Vendor>({
    question: (v) => `Delete vendor "${v.name}"?`,
    remove: async (v) => {
      steps.push(`delete ${v.id}`);
      if (deleteFails) throw "Vendor not found";
    },
    reload: async () => void steps.push("reload"),
  });
  return (
    <>
      <button type="button" onClick={() => void remove(vendor)}>Delete row</button>
      {confirmation}
    </>
  );
}

describe("useRecordRemoval", () => {
  it.each<[string, string, boolean, string[]]>([
    ["yes", "Delete", false, ["delete v-1", "reload"]],
    ["no", "Cancel", false, []],
    ["yes, but the delete fails", "Delete", true, ["delete v-1"]],
  ])("%s", async (_, choice, deleteFails, expected) => {
    const steps: string[] = [];
    shown = await render(<VendorRow steps={steps} deleteFails={deleteFails} />);
    await click(button("Delete row"));
    const asking = document.querySelector<HTMLElement>('[role="alertdialog"]')!;
    expect(asking.textContent).toContain('Delete vendor "Reece Plumbing"?');
    await click(button(choice, asking));
    await settle();
    expect(steps).toEqual(expected);
  });
});

function Importer({ steps }: { steps: string[] }) {
  const importer = useXeroImport("contacts", async () => void steps.push("reload"));
  return <XeroImportButton importer={importer} />;
}

describe("useXeroImport", () => {
  it.each<[string, unknown, boolean, boolean, string[]]>([
    ["Xero not linked: no button", null, false, false, []],
    ["the status read fails: no button", new Error("database is locked"), false, false, []],
    ["linked: the import, then a reload", { tenant_id: "t", tenant_name: "Cafe" }, false, true, ["xero_sync_entity contacts", "reload"]],
    ["a failed import reloads nothing", { tenant_id: "t", tenant_name: "Cafe" }, true, true, ["xero_sync_entity contacts"]],
  ])("%s", async (_, status, importFails, offered, expected) => {
    const steps: string[] = [];
    setTransportForTests(async (cmd, args) => {
      if (cmd === "get_xero_connection_status") {
        if (status instanceof Error) throw status.message;
        return status;
      }
      steps.push(`${cmd} ${String(args.entityType)}`);
      if (importFails) throw "No Xero tokens found — connect to Xero first";
      return 3;
    });
    shown = await render(<Importer steps={steps} />);
    await settle();
    const importButton = button("Import from Xero");
    expect(importButton !== null).toBe(offered);
    if (importButton) {
      await click(importButton);
      await settle();
      // The button comes back either way.
      expect(button("Import from Xero")?.disabled).toBe(false);
    }
    expect(steps).toEqual(expected);
  });
});
