// Calls that match the back end's table.
import { call } from "../src/ipc/commands";

export const calls = [
  call("get_setting", { key: "onboarding_completed" }),
  call("get_transactions"),
  call("get_transactions", { limit: 10 }),
  call("import_file", { filePath: "/tmp/x.csv" }),
  call("plugin:updater|check"),
];

export const reply: Promise<string | null> = call("get_setting", { key: "theme" });
export const vendors = call("get_vendors").then((list) => list.map((v) => v.vendor_name));
