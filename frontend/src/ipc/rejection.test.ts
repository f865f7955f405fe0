import { describe, expect, it } from "vitest";
import { rejectionText } from "./rejection";

describe("rejectionText", () => {
  it.each<[string, unknown, string | undefined, boolean, string]>([
    // A command's own text, as every screen shows it.
    ["a command's text", "Port 63040 is in use by another application.", undefined, true, "Port 63040 is in use by another application."],
    ["a command's text over the fallback", "Import not found: x", "Failed to import file", true, "Import not found: x"],
    ["an Error's message", new Error("Network error: refused"), "Verification failed", true, "Network error: refused"],
    ["a service's error object", { message: "Token has expired or is invalid", status: 403 }, "Sign in failed", true, "Token has expired or is invalid"],
    // Nothing to show: the screen's own text.
    ["an empty text", "", "Failed to import file", true, "Failed to import file"],
    ["an Error without a message", new Error(""), "Failed to delete", true, "Failed to delete"],
    ["an object without a message", { code: 1 }, "Verification failed", true, "Verification failed"],
    ["a message that is not text", { message: 42 }, "Export failed", true, "Export failed"],
    ["nothing at all", undefined, "Failed to connect to Kavel.", true, "Failed to connect to Kavel."],
    ["null", null, "Sign in failed", true, "Sign in failed"],
    // No fallback: the value as it converts, an empty text as it is.
    ["no fallback, an Error", new Error("boom"), undefined, true, "boom"],
    ["no fallback, an empty Error", new Error(""), undefined, true, ""],
    ["no fallback, a number", 404, undefined, true, "404"],
    ["no fallback, nothing", undefined, undefined, true, "undefined"],
    // The sign-in screens show their own text for a command's rejection.
    ["command text hidden", "Failed to create business: disk full", "Sign in failed", false, "Sign in failed"],
    ["command text hidden, a service's message kept", new Error("Invalid login credentials"), "Sign in failed", false, "Invalid login credentials"],
  ])("%s", (_, reason, fallback, commandText, text) => {
    expect(rejectionText(reason, fallback, { commandText })).toBe(text);
  });
});
