// Calls that match the back end's table.
import { call, command } from "../src/ipc/commands";

export const calls = [
  command("get_setting")({ key: "onboarding_completed" }),
  command("get_transactions")({}),
  command("get_transactions")({ limit: 10 }),
  command("import_file")({ filePath: "/tmp/x.csv" }),
  command("plugin:updater|check")({}),
];

export const reply: Promise<string | null> = call("get_setting", { key: "theme" });
export const vendors = call("get_vendors", {}).then((list) => list.map((v) => v.vendor_name));
