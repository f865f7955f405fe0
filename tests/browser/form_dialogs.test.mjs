// The record dialogs as a keyboard user meets them, with a real business on
// file: each opens with the focus in its first field and no calendar open,
// Enter in a single-line field saves as the main button would (and, like it,
// says which required field is empty while the form is incomplete), Tab goes
// from a date field to the next field while Down opens its calendar, and a
// date field's calendar shows whole inside the window at the window's usual
// and smallest sizes, wherever the field sits in the dialog. Dates that cannot
// be together (a period that ends before it starts, a document that expires
// before it was issued) are said at the field and beside the main button.
//
// These journeys use only what the real window's driver offers too (roles,
// labels, keys, page.evaluate, the viewport size).
//
// VANTREL_SCREENSHOT_DIR, when set, receives a picture of each dialog looked at.

import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { eventually, ipc, missing, screenshot, signedInPage, startHost, startSuite, targetName } from "./harness.mjs";
import { seedRealisticBusiness } from "./realistic_business.mjs";

let suite;
const sizes = [{ width: 1280, height: 800 }, { width: 1024, height: 700 }];

// [dialog, screen, the button that opens it, the label of its first field]
const FORMS = [
  ["Add Vendor", "/know-your-numbers/expenses/vendors", "Add Vendor", "Vendor Name *"],
  ["Add Bank Account", "/know-your-numbers/expenses/bank-accounts", "Add Account", "Account Name *"],
  ["Add Employee", "/know-your-numbers/labor-costs/employees", "Add Employee", "First Name *"],
  ["New Payroll Run", "/know-your-numbers/labor-costs/payroll", "New Payroll Run", "Period Start *"],
  ["Add Document", "/wardel", "Add Document", "Category"],
];

/** The focused element: its tag and the text of the field label around or for it. */
const focused = (page) =>
  page.evaluate(() => {
    const el = document.activeElement;
    const label = el?.closest(".field")?.querySelector(".field__label")?.textContent?.trim() ?? null;
    return { tag: el?.tagName.toLowerCase() ?? null, label, inDialog: el?.closest('[role="dialog"]') !== null };
  });

/** Opens `name` from its screen and waits for it. */
async function openDialog(page, host, path, opener, name) {
  await page.goto(`${host.origin}${path}`);
  const button = page.getByRole("button", { name: opener, exact: true });
  await button.waitFor({ timeout: 15000 });
  await button.click();
  const dialog = page.getByRole("dialog", { name, exact: true });
  await dialog.waitFor();
  return dialog;
}

/** The calendar's box and whether each of its day buttons is what a click at its centre reaches. */
const calendarLayout = (page) =>
  page.evaluate(() => {
    const calendar = document.querySelector('[role="dialog"][aria-label="Calendar"]');
    if (!calendar) return null;
    const r = calendar.getBoundingClientRect();
    const covered = [...calendar.querySelectorAll("button")].filter((b) => {
      const box = b.getBoundingClientRect();
      const top = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
      return !calendar.contains(top);
    }).map((b) => b.getAttribute("aria-label") ?? b.textContent);
    return {
      box: { left: r.left, top: r.top, right: r.right, bottom: r.bottom },
      view: { width: window.innerWidth, height: window.innerHeight },
      covered,
      scrolls: calendar.scrollHeight > calendar.clientHeight + 1,
    };
  });

/** Waits for `text` as the reason beside the dialog's buttons, announced and describing the main button. */
async function reasonShown(page, dialog, text) {
  // Beside the buttons: a field may say its own reason under it as well.
  const reason = dialog.locator(".modal__actions").getByRole("alert");
  await eventually(page, async () => (await reason.count()) === 1 && (await reason.textContent()) === text, { what: `the reason "${text}"` });
  const place = await page.evaluate(() => {
    const note = document.querySelector('[role="dialog"] .modal__actions [role="alert"]');
    const main = document.querySelector('[role="dialog"] .modal__actions button[type="submit"]');
    return { inActions: note?.parentElement?.classList.contains("modal__actions") ?? false, describes: main?.getAttribute("aria-describedby") === note?.id };
  });
  assert.deepEqual(place, { inActions: true, describes: true });
}

/** What a field says about its value: the text its aria-describedby names, or null. */
const saidAt = (field) => field.evaluate((el) => {
  const id = el.getAttribute("aria-describedby");
  return id ? document.getElementById(id)?.textContent ?? null : null;
});

/** Types `typed` into the date field and leaves it with Tab; waits until the field says `said`. */
async function typeDate(page, field, typed, said) {
  await field.fill(typed);
  await field.press("Tab");
  await eventually(page, async () => (await saidAt(field)) === said, { what: `the date field saying ${JSON.stringify(said)}` });
}

async function assertCalendarWhole(page, what) {
  let layout = null;
  await eventually(page, async () => (layout = await calendarLayout(page)) !== null, { what: `${what}: the calendar` });
  const { box, view, covered, scrolls } = layout;
  assert.ok(box.left >= 0 && box.top >= 0, `${what}: the calendar starts outside the window (${JSON.stringify(box)})`);
  assert.ok(box.right <= view.width && box.bottom <= view.height,
    `${what}: the calendar ends outside the ${view.width}×${view.height} window (${JSON.stringify(box)})`);
  assert.deepEqual(covered, [], `${what}: days hidden under something else`);
  assert.equal(scrolls, false, `${what}: the calendar had to scroll`);
}

describe(`form dialogs from the keyboard in ${targetName}`, { skip: missing ?? false }, () => {
  let host;
  let page;
  let context;

  before(async () => {
    suite = await startSuite();
    host = await startHost();
    ({ page, context } = await signedInPage(suite, host, sizes[0]));
    await seedRealisticBusiness(host.invoke, { today: new Date() });
  });
  after(async () => {
    await context?.close();
    await host?.stop();
    await suite?.close();
  });

  for (const [name, path, opener, first] of FORMS) {
    it(`${name} opens with the focus in its first field`, async () => {
      await openDialog(page, host, path, opener, name);
      await eventually(page, async () => (await focused(page)).label === first, { what: `focus in "${first}"` });
      const at = await focused(page);
      assert.ok(["input", "select"].includes(at.tag) && at.inDialog, `focus is on a ${at.tag}`);
      // Focus alone opens no calendar over the rest of the form.
      assert.equal(await calendarLayout(page), null, "a calendar opened on focus");
      await screenshot(page, `form-${name.toLowerCase().replace(/\W+/g, "-")}-opened`);
      await page.keyboard.press("Escape");
      await page.getByRole("dialog", { name, exact: true }).waitFor({ state: "detached" });
    });
  }

  it("Enter in Add Vendor saves as the button would, and not while the name is empty", async () => {
    const before = await host.invoke("get_vendors");
    for (const size of sizes) {
      await page.setViewportSize(size);
      await openDialog(page, host, FORMS[0][1], "Add Vendor", "Add Vendor");
      await screenshot(page, `form-vendor-${size.width}`);
    }
    const dialog = page.getByRole("dialog", { name: "Add Vendor", exact: true });
    // The name is empty: the save button is off, and Enter says why beside it.
    assert.equal(await dialog.getByRole("button", { name: "Add Vendor", exact: true }).isDisabled(), true);
    await dialog.getByLabel("Phone").fill("02 9555 0101");
    await dialog.getByLabel("Phone").press("Enter");
    await reasonShown(page, dialog, "Vendor Name is required.");
    await screenshot(page, "form-vendor-enter-empty");
    assert.equal(await dialog.count(), 1, "an unnamed vendor closed the dialog");
    assert.equal((await host.invoke("get_vendors")).length, before.length);

    await dialog.getByLabel("Vendor Name *").fill("Coastal Pipe Supplies");
    await dialog.getByLabel("Payment Terms").fill("Net 14");
    await dialog.getByLabel("Payment Terms").press("Enter");
    await dialog.waitFor({ state: "detached", timeout: 15000 });
    const after = await host.invoke("get_vendors");
    assert.equal(after.length, before.length + 1);
    const stored = after.find((v) => v.vendor_name === "Coastal Pipe Supplies");
    assert.equal(stored?.phone, "02 9555 0101");
    assert.equal(stored?.payment_terms, "Net 14");
    await page.getByRole("cell", { name: "Coastal Pipe Supplies" }).waitFor();
    await page.setViewportSize(sizes[0]);
  });

  it("Enter in the last date of New Payroll Run creates the run with the dates typed", async () => {
    const before = await host.invoke("get_payroll_runs");
    const dialog = await openDialog(page, host, FORMS[3][1], "New Payroll Run", "New Payroll Run");
    await dialog.getByLabel("Period Start *").fill("01/07/2030");
    await dialog.getByLabel("Period End *").fill("14/07/2030");
    const paid = dialog.getByLabel("Payment Date *");
    await paid.fill("17/07/2030");
    await paid.press("Enter");
    await dialog.waitFor({ state: "detached", timeout: 15000 });
    const after = await host.invoke("get_payroll_runs");
    assert.equal(after.length, before.length + 1);
    const run = after.find((r) => !before.some((b) => b.id === r.id));
    assert.deepEqual([run.pay_period_start, run.pay_period_end, run.payment_date], ["2030-07-01", "2030-07-14", "2030-07-17"]);
  });

  it("Enter in an empty date of New Payroll Run says which dates are still needed", async () => {
    const before = await host.invoke("get_payroll_runs");
    for (const size of sizes) {
      await page.setViewportSize(size);
      const dialog = await openDialog(page, host, FORMS[3][1], "New Payroll Run", "New Payroll Run");
      await eventually(page, async () => (await focused(page)).label === "Period Start *", { what: "focus in Period Start" });
      await page.keyboard.press("Enter");
      await reasonShown(page, dialog, "Period Start, Period End and Payment Date are required.");
      // The reason follows the form: one date in, two still named.
      await dialog.getByLabel("Period End *").fill("14/07/2030");
      await dialog.getByLabel("Period End *").press("Enter");
      await reasonShown(page, dialog, "Period Start and Payment Date are required.");
      await screenshot(page, `form-payroll-enter-empty-${size.width}`);
      await page.keyboard.press("Escape");
      await dialog.waitFor({ state: "detached" });
    }
    assert.equal((await host.invoke("get_payroll_runs")).length, before.length);
    await page.setViewportSize(sizes[0]);
  });

  it("New Payroll Run says at the field when its dates cannot be together, and the command refuses them", async () => {
    const before = await host.invoke("get_payroll_runs");
    const ends = "The period ends before it starts";
    const paidEarly = "The payment date falls before the period starts";
    const dialog = await openDialog(page, host, FORMS[3][1], "New Payroll Run", "New Payroll Run");
    const [start, end, paid] = ["Period Start *", "Period End *", "Payment Date *"].map((l) => dialog.getByLabel(l));
    // [start, end, paid] as typed -> what Period End and Payment Date say.
    for (const [from, to, on, atEnd, atPaid] of [
      ["14/07/2030", "01/07/2030", "17/07/2030", ends, null],
      ["01/07/2030", "14/07/2030", "30/06/2030", null, paidEarly],
      ["14/07/2030", "01/07/2030", "13/07/2030", ends, paidEarly],
    ]) {
      await typeDate(page, start, from, null);
      await typeDate(page, end, to, atEnd);
      await typeDate(page, paid, on, atPaid);
      assert.equal(await saidAt(end), atEnd);
      // Enter in the last date tries to send: the button's row says why not, and nothing is stored.
      await paid.press("Enter");
      await dialog.locator(".form-check").getByText(atEnd ?? atPaid, { exact: true }).waitFor();
    }
    for (const size of sizes) {
      await page.setViewportSize(size);
      await screenshot(page, `form-payroll-dates-refused-${size.width}`);
    }
    await page.setViewportSize(sizes[0]);
    assert.equal((await host.invoke("get_payroll_runs")).length, before.length);
    // The command refuses the same pairs, and dates that are no dates, from anywhere else.
    for (const [input, refusal] of [
      [{ pay_period_start: "2030-07-14", pay_period_end: "2030-07-01", payment_date: "2030-07-17" }, ends],
      [{ pay_period_start: "2030-07-01", pay_period_end: "2030-07-14", payment_date: "2030-06-30" }, paidEarly],
      [{ pay_period_start: "2025-02-31", pay_period_end: "2030-07-14", payment_date: "2030-07-17" }, "The period start is not a date"],
      [{ pay_period_start: "2030-07-01", pay_period_end: "2030-07-14", payment_date: "not a date" }, "The payment date is not a date"],
    ]) assert.deepEqual(await ipc(page, "create_payroll_run", { input }), { error: refusal });
    // Put right, the reasons go and the run is made.
    await typeDate(page, end, "28/07/2030", null);
    await typeDate(page, paid, "31/07/2030", null);
    await dialog.getByRole("button", { name: "Create & Add Employees" }).click();
    await dialog.waitFor({ state: "detached", timeout: 15000 });
    const run = (await host.invoke("get_payroll_runs")).find((r) => !before.some((b) => b.id === r.id));
    assert.deepEqual([run.pay_period_start, run.pay_period_end, run.payment_date], ["2030-07-14", "2030-07-28", "2030-07-31"]);
  });

  for (const size of sizes) {
    it(`Add Document says at the field when it expires before it was issued, at ${size.width}×${size.height}`, async () => {
      await page.setViewportSize(size);
      const before = (await host.invoke("get_all_compliance_documents")).length;
      const dialog = await openDialog(page, host, "/wardel", "Add Document", "Add Document");
      const expires = "The document expires before it was issued";
      await dialog.getByPlaceholder("e.g. John Smith - RSA Certificate").fill("Aisha Rahman — First Aid");
      await typeDate(page, dialog.getByPlaceholder("Select issue date"), "12/05/2025", null);
      const expiry = dialog.getByPlaceholder("Select expiry date");
      await typeDate(page, expiry, "11/05/2025", expires);
      assert.equal(await expiry.getAttribute("aria-invalid"), "true");
      // The save button is off; Enter in the field tries to save, and its row says why not.
      await expiry.press("Enter");
      await dialog.locator(".form-check").getByText(expires, { exact: true }).waitFor();
      await screenshot(page, `form-document-expires-before-issue-${size.width}`);
      assert.equal((await host.invoke("get_all_compliance_documents")).length, before);
      while (await dialog.count()) await page.keyboard.press("Escape");
      await page.setViewportSize(sizes[0]);
    });
  }

  for (const size of sizes) {
    it(`Add Document says why its button does nothing, and holds a date its field refused, at ${size.width}×${size.height}`, async () => {
      await page.setViewportSize(size);
      const before = (await host.invoke("get_all_compliance_documents")).length;
      const dialog = await openDialog(page, host, "/wardel", "Add Document", "Add Document");
      // The button reads as off (aria-disabled) while it waits, but takes a press to say why.
      const addButton = dialog.getByRole("button", { name: "Add Document", exact: true });
      const add = { click: () => addButton.click({ force: true }) };
      // A blank name, then one of spaces: the button says which field it waits for.
      await add.click();
      await reasonShown(page, dialog, "Document Name is required.");
      const name = dialog.getByPlaceholder("e.g. John Smith - RSA Certificate");
      await name.fill("   ");
      await add.click();
      await reasonShown(page, dialog, "Document Name is required.");
      await screenshot(page, `form-document-name-required-${size.width}`);

      // A day April lacks: the field puts back what it had and says why; the button holds the
      // save with the same reason, and nothing is stored without the date typed.
      await name.fill("Jordan Lee — First Aid Certificate");
      const refused = "31/04/2027 is not a date: Apr 2027 has 30 days.";
      const expiry = dialog.getByPlaceholder("Select expiry date");
      await typeDate(page, expiry, "31/04/2027", refused);
      await add.click();
      await reasonShown(page, dialog, refused);
      await screenshot(page, `form-document-date-refused-${size.width}`);
      assert.equal(await dialog.count(), 1, "the dialog closed over a refused date");
      assert.equal((await host.invoke("get_all_compliance_documents")).length, before);

      // Mended, it is stored with the date typed.
      await typeDate(page, expiry, "30/04/2027", null);
      await add.click();
      await dialog.waitFor({ state: "detached", timeout: 15000 });
      const after = await host.invoke("get_all_compliance_documents");
      assert.equal(after.length, before + 1);
      const stored = after.find((d) => d.name === "Jordan Lee — First Aid Certificate");
      assert.equal(stored?.expiry_date, "2027-04-30");
      await host.invoke("delete_compliance_document", { id: stored.id });
      await page.setViewportSize(sizes[0]);
    });
  }

  it("Add Document says at the field when a text passes its limit, and the command refuses it too", async () => {
    const before = (await host.invoke("get_all_compliance_documents")).length;
    const dialog = await openDialog(page, host, "/wardel", "Add Document", "Add Document");
    const name = dialog.getByPlaceholder("e.g. John Smith - RSA Certificate");
    await name.fill("N".repeat(201));
    const said = "Document Name must be at most 200 characters.";
    await eventually(page, async () => (await name.getAttribute("aria-invalid")) === "true", { what: "the name marked invalid" });
    await dialog.locator(".field__problem").getByText(said, { exact: true }).waitFor();
    await name.press("Enter");
    await reasonShown(page, dialog, said);
    await screenshot(page, "form-document-name-too-long");
    assert.equal((await host.invoke("get_all_compliance_documents")).length, before);
    const business = await host.invoke("get_business");
    const refusal = await ipc(page, "create_compliance_document", {
      input: { user_id: business.id, name: "N".repeat(201), category: "staff" }, fileData: null,
    });
    assert.deepEqual(refusal, {
      error: "invalid args `input` for command `create_compliance_document`: Invalid name: must be at most 200 characters",
    });
    while (await dialog.count()) await page.keyboard.press("Escape");
  });

  // [dialog, screen, opener, its main button, the required name's label, what a blank name says, a field filled first]
  for (const [name, path, opener, main, label, said, filled] of [
    ["Add Employee", FORMS[2][1], "Add Employee", "Add Employee", "First Name *", "First Name is required.", ["Last Name *", "Nair"]],
    ["Add Vendor", FORMS[0][1], "Add Vendor", "Add Vendor", "Vendor Name *", "Vendor Name is required.", ["Phone", "02 9555 0101"]],
    ["Add Bank Account", FORMS[1][1], "Add Account", "Add Account", "Account Name *", "Account Name is required.", ["Bank Name", "Westpac"]],
  ]) {
    it(`${name} says why its button does nothing while its name is blank or spaces`, async () => {
      const dialog = await openDialog(page, host, path, opener, name);
      await dialog.getByLabel(filled[0]).fill(filled[1]);
      const button = dialog.getByRole("button", { name: main, exact: true });
      await button.click({ force: true });
      await reasonShown(page, dialog, said);
      await dialog.getByLabel(label).fill("   ");
      await button.click({ force: true });
      await reasonShown(page, dialog, said);
      assert.equal(await dialog.count(), 1, "a nameless record closed the dialog");
      while (await dialog.count()) await page.keyboard.press("Escape");
    });
  }

  for (const size of sizes) {
    it(`Add Employee holds a text past its limit and a refused start date, saying why at the field and beside the button, at ${size.width}×${size.height}`, async () => {
      await page.setViewportSize(size);
      const before = (await host.invoke("get_employees")).length;
      const dialog = await openDialog(page, host, FORMS[2][1], "Add Employee", "Add Employee");
      const add = dialog.getByRole("button", { name: "Add Employee", exact: true });
      await dialog.getByLabel("First Name *").fill("Priya");
      await dialog.getByLabel("Last Name *").fill("Nair");
      const position = dialog.getByLabel("Position");
      await position.fill("Sous Chef ".repeat(20) + "!");
      const tooLong = "Position must be at most 200 characters.";
      await eventually(page, async () => (await saidAt(position)) === tooLong, { what: "the position's reason" });
      assert.equal(await position.getAttribute("aria-invalid"), "true");
      await add.click({ force: true });
      await reasonShown(page, dialog, tooLong);
      await screenshot(page, `form-employee-text-too-long-${size.width}`);
      assert.equal((await host.invoke("get_employees")).length, before);

      await position.fill("Sous Chef");
      await eventually(page, async () => (await saidAt(position)) === null, { what: "the position's reason gone" });
      const refused = "31/04/2027 is not a date: Apr 2027 has 30 days.";
      const start = dialog.getByLabel("Start Date");
      await typeDate(page, start, "31/04/2027", refused);
      await add.click({ force: true });
      await reasonShown(page, dialog, refused);
      await screenshot(page, `form-employee-date-refused-${size.width}`);
      assert.equal((await host.invoke("get_employees")).length, before);

      while (await dialog.count()) await page.keyboard.press("Escape");
      await page.setViewportSize(sizes[0]);
    });
  }

  it("the employee commands refuse a text past its limit too", async () => {
    const refusal = await ipc(page, "create_employee", { input: { first_name: "Priya", last_name: "N".repeat(201) } });
    assert.deepEqual(refusal, {
      error: "invalid args `input` for command `create_employee`: Invalid last_name: must be at most 200 characters",
    });
  });

  it("Tab goes from a typed date to the next field, and Down opens the calendar on the date", async () => {
    const dialog = await openDialog(page, host, FORMS[3][1], "New Payroll Run", "New Payroll Run");
    await eventually(page, async () => (await focused(page)).label === "Period Start *", { what: "focus in Period Start" });
    await page.keyboard.type("01/07/2030");
    await page.keyboard.press("Tab");
    await eventually(page, async () => (await focused(page)).label === "Period End *", { what: "Tab to Period End" });
    assert.equal(await dialog.getByLabel("Period Start *").inputValue(), "01/07/2030");
    assert.equal(await calendarLayout(page), null, "a calendar opened on the way");

    // A click opens the calendar; Tab still goes past it to the next field, and closes it.
    await dialog.getByLabel("Period End *").click();
    await assertCalendarWhole(page, "Period End clicked");
    await page.keyboard.type("14/07/2030");
    await page.keyboard.press("Tab");
    await eventually(page, async () => (await focused(page)).label === "Payment Date *", { what: "Tab to Payment Date" });
    assert.equal(await calendarLayout(page), null, "the calendar stayed open");
    await page.keyboard.press("Shift+Tab");
    await eventually(page, async () => (await focused(page)).label === "Period End *", { what: "Shift+Tab back to Period End" });

    // Down opens the calendar with the focus on the field's date; the arrows move it, Enter picks.
    await page.keyboard.press("ArrowDown");
    await eventually(page, async () => (await page.evaluate(() => document.activeElement?.getAttribute("aria-label"))) === "14/07/2030",
      { what: "the focus on 14/07/2030 in the calendar" });
    await page.keyboard.press("ArrowRight");
    await page.keyboard.press("ArrowRight");
    await page.keyboard.press("ArrowRight");
    await page.keyboard.press("Enter");
    await eventually(page, async () => (await calendarLayout(page)) === null, { what: "the calendar closed" });
    assert.equal((await focused(page)).label, "Period End *");
    assert.equal(await dialog.getByLabel("Period End *").inputValue(), "17/07/2030");
    // Escape in the calendar goes back to the field; then Escape is the dialog's.
    await page.keyboard.press("ArrowDown");
    await eventually(page, async () => (await calendarLayout(page)) !== null, { what: "the calendar opened" });
    await page.keyboard.press("Escape");
    await eventually(page, async () => (await calendarLayout(page)) === null, { what: "the calendar closed" });
    assert.equal((await focused(page)).label, "Period End *");
    await page.keyboard.press("Escape");
    await dialog.waitFor({ state: "detached" });
  });

  for (const size of sizes) {
    it(`the Add Document calendars show whole at ${size.width}×${size.height}`, async () => {
      await page.setViewportSize(size);
      const dialog = await openDialog(page, host, "/wardel", "Add Document", "Add Document");
      for (const label of ["Issue Date", "Expiry Date"]) {
        await dialog.getByPlaceholder(`Select ${label.toLowerCase()}`).click();
        await assertCalendarWhole(page, `${label} at ${size.width}×${size.height}`);
        await screenshot(page, `form-document-${label.toLowerCase().replace(" ", "-")}-${size.width}`);
        await page.keyboard.press("Escape");
        await eventually(page, async () => (await calendarLayout(page)) === null, { what: "the calendar closed" });
      }
      // Scrolled to the end of the dialog, the field is lower still: the calendar opens above it, whole.
      await page.evaluate(() => {
        for (const el of document.querySelectorAll('[role="dialog"] *')) if (el.scrollHeight > el.clientHeight) el.scrollTop = el.scrollHeight;
      });
      await dialog.getByPlaceholder("Select issue date").click();
      await assertCalendarWhole(page, `Issue Date scrolled at ${size.width}×${size.height}`);
      // And it is the calendar the field uses: a day picked there lands in the field.
      await page.getByRole("button", { name: /^15\/\d\d\/\d{4}$/ }).first().click();
      assert.match(await dialog.getByPlaceholder("Select issue date").inputValue(), /^15\/\d\d\/\d{4}$/);
      while (await dialog.count()) await page.keyboard.press("Escape");
      await page.setViewportSize(sizes[0]);
    });
  }
});
