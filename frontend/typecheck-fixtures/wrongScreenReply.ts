// A screen's loader that takes the vendor list for employees: the reply has
// the table's type, which the caller cannot choose.
import { call } from "../src/ipc/commands";
import type { Employee } from "../src/ipc/commands.generated";

export async function loadStaff(): Promise<Employee[]> {
  return call("get_vendors");
}
