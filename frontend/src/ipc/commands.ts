// Commands by name, checked against the back end's command table: a misspelt
// command or argument key fails type checking. The declarations come from the
// table itself (commands.generated.ts); commands planned but not built yet may
// be named too, with arguments left open.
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

/** Calls a command; the reply has the table's type. */
export function call<C extends KnownCommand>(name: C, args: ArgsOf<C>): Promise<ReplyOf<C>> {
  return invoke<ReplyOf<C>>(name, args as Record<string, unknown>);
}

/**
 * Names a command; the function it returns makes the call, with the reply
 * typed as the caller says (the client's methods let their callers choose).
 */
export function command<C extends KnownCommand>(name: C) {
  return <T = ReplyOf<C>>(args: ArgsOf<C>): Promise<T> => invoke<T>(name, args as Record<string, unknown>);
}
