import { describe, expect, it } from "vitest";
import { disconnectService, type DisconnectChoice } from "./DisconnectDialog";

describe("disconnectService", () => {
  it.each<[DisconnectChoice, boolean, boolean, { unlinked: boolean; cleared: boolean }, string[]]>([
    ["keep-data", false, false, { unlinked: true, cleared: false }, ["disconnect"]],
    ["delete-data", false, false, { unlinked: true, cleared: true }, ["disconnect", "clear"]],
    // A refused unlink clears nothing.
    ["delete-data", true, false, { unlinked: false, cleared: false }, ["disconnect"]],
    ["keep-data", true, false, { unlinked: false, cleared: false }, ["disconnect"]],
    // The link is gone even though the clearing failed: the card must not show it any more.
    ["delete-data", false, true, { unlinked: true, cleared: false }, ["disconnect", "clear"]],
  ])("%s, unlink fails %s, clear fails %s → %j", async (choice, unlinkFails, clearFails, outcome, calls) => {
    const made: string[] = [];
    const disconnect = async () => {
      made.push("disconnect");
      if (unlinkFails) throw "Failed to delete tokens";
    };
    const clear = async () => {
      made.push("clear");
      if (clearFails) throw "database is locked";
    };
    expect(await disconnectService(disconnect, choice, clear)).toEqual(outcome);
    expect(made).toEqual(calls);
  });
});
