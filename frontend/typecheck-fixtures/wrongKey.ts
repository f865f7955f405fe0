// `name` misspelt: the table's key is `key`.
import { call } from "../src/ipc/commands";

export const reply = call("get_setting", { name: "onboarding_completed" });
