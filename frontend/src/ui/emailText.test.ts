import { describe, expect, it } from "vitest";
import { emailPieces } from "./EmailText";

describe("emailPieces", () => {
  it.each([
    // A country code stays with the label before it.
    ["marrickville@tradelink.com.au", ["marrickville", "@tradelink", ".com.au"]],
    ["michael.chen@chenfamily.com.au", ["michael.chen", "@chenfamily", ".com.au"]],
    ["accounts@harbourside.au", ["accounts", "@harbourside.au"]],
    ["jobs@mail.sparkright.net.au", ["jobs", "@mail", ".sparkright", ".net.au"]],
    ["ops@depot.example.nz", ["ops", "@depot", ".example.nz"]],
    // Any other ending stands as it is.
    ["ann@gmail.com", ["ann", "@gmail", ".com"]],
    ["bo@localhost", ["bo", "@localhost"]],
    // No address: one piece.
    ["02 9310 4555", ["02 9310 4555"]],
    ["-", ["-"]],
    ["@handle", ["@handle"]],
    ["name@", ["name@"]],
  ])("%s breaks as %j", (text, pieces) => {
    expect(emailPieces(text)).toEqual(pieces);
    expect(pieces.join("")).toBe(text);
  });
});
