// `name` misspelt: the table's key is `key`.
import { command } from "../src/ipc/commands";

export const call = command("get_setting")({ name: "onboarding_completed" });
