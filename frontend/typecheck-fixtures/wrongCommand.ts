// A command that is neither built nor planned.
import { call } from "../src/ipc/commands";

export const reply = call("get_settings");
