// Commands by name, checked against the back end's command table: a misspelt
// command or argument key, or a reply used as the wrong type, fails type
// checking. The declarations come from the table itself (commands.generated.ts).
import { invoke } from "./core";
import type {
  BuiltCommand,
  CommandArgs,
  CommandReplies,
  GrantedHostCommand,
  PlannedCommand,
} from "./commands.generated";

export type KnownCommand = BuiltCommand | PlannedCommand | GrantedHostCommand;

export type ArgsOf<C extends KnownCommand> = C extends BuiltCommand ? CommandArgs[C] : Record<string, unknown>;

export type ReplyOf<C extends KnownCommand> = C extends BuiltCommand ? CommandReplies[C] : unknown;

/** A call's arguments: the object may be left out when none of its keys is required. */
export type CallArgs<C extends KnownCommand> = {} extends ArgsOf<C> ? [args?: ArgsOf<C>] : [args: ArgsOf<C>];

/** Calls a command; the reply has the table's type. */
export function call<C extends KnownCommand>(name: C, ...[args]: CallArgs<C>): Promise<ReplyOf<C>> {
  return invoke<ReplyOf<C>>(name, (args ?? {}) as Record<string, unknown>);
}

/** `call` as a value, for code that is handed the calls it makes (tests answer them). */
export type Call = typeof call;
