// A stand-in for the page's `call` in tests of code that is handed it: each
// command answers from a table (a value, an Error to reject with its text, or
// a function of the arguments), and every call is logged in order.
import type { Call } from "../ipc/commands";

export type FakeAnswers = Record<string, unknown>;

export function fakeCall(answers: FakeAnswers) {
  const calls: [string, Record<string, unknown>][] = [];
  const call = (async (name: string, args?: Record<string, unknown>) => {
    calls.push([name, args ?? {}]);
    if (!(name in answers)) throw `Command ${name} not found`;
    const answer = answers[name];
    const value = typeof answer === "function" ? await answer(args ?? {}) : answer;
    // Commands reject with their plain text, never an Error object.
    if (value instanceof Error) throw value.message;
    return value;
  }) as unknown as Call;
  return { call, calls };
}
