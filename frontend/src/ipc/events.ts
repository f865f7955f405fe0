// Events by name, with the payload type the back end's event table gives
// each one (commands.generated.ts).
import type { EventName, EventPayloads } from "./commands.generated";
import { listen, type EventCallback, type UnlistenFn } from "./core";

export function listenTo<E extends EventName>(event: E, handler: EventCallback<EventPayloads[E]>): Promise<UnlistenFn> {
  return listen<EventPayloads[E]>(event, handler);
}
