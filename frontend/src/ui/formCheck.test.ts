import { describe, expect, it } from "vitest";
import { formCheckText, missingFields, missingFieldsText } from "./formCheck";

describe("missingFields", () => {
  it("keeps the empty ones in the form's order", () => {
    expect(missingFields([["Period Start", false], ["Period End", true], ["Payment Date", false]])).toEqual(["Period Start", "Payment Date"]);
  });
});

describe("missingFieldsText", () => {
  it.each([
    [[], null],
    [["Vendor Name"], "Vendor Name is required."],
    [["First Name", "Last Name"], "First Name and Last Name are required."],
    [["Period Start", "Period End", "Payment Date"], "Period Start, Period End and Payment Date are required."],
  ])("%j", (missing, text) => {
    expect(missingFieldsText(missing)).toBe(text);
  });
});

describe("formCheckText", () => {
  const ends = "The period ends before it starts";
  it.each([
    [[], [], null],
    [[], [null, null], null],
    [[], [null, ends], ends],
    [["Payment Date"], [ends], "Payment Date is required."],
  ])("missing %j, problems %j", (missing, problems, text) => {
    expect(formCheckText(missing, problems)).toBe(text);
  });
});
