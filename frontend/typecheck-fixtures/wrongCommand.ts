// A command that is neither built nor planned.
import { command } from "../src/ipc/commands";

export const call = command("get_settings")({});
