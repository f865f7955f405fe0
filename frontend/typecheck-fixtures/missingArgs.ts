// `get_setting` needs its key: the argument object cannot be left out.
import { call } from "../src/ipc/commands";

export const reply = call("get_setting");
