// `get_setting` answers text or null, never a number.
import { call } from "../src/ipc/commands";

export const reply: Promise<number> = call("get_setting", { key: "theme" });
