// A realistic business to look at and to test against: a Sydney plumbing firm
// with a year of trading up to `today`. Everything goes in through the back
// end's own commands, so the records are exactly what the screens meet after a
// user's own imports: 20 customers, 8 vendors, 3 bank accounts, 6 employees,
// 25 fortnightly pay runs with a line per employee, 8 compliance documents
// across every expiry state, and about 600 income and expense transactions.
//
// The transactions arrive as one CSV import (written to a temporary file and
// normalised with a fixed mapping), the way a user brings in a year of
// invoices and bills: that is what links each invoice to its customer and
// gives the customers their lifetime values and first and last dates.
//
// The same seed and the same `today` give the same records.
//
//   import { seedRealisticBusiness } from "./realistic_business.mjs";
//   const seeded = await seedRealisticBusiness(host.invoke);            // a browser test's host
//   const seeded = await seedRealisticBusiness(invoke, { today: new Date(2026, 5, 30) });
//
// `invoke(cmd, args)` answers the command's value and throws on an error answer
// (harness.mjs's `host.invoke`, or any caller of the real window's bridge).

import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

export const BUSINESS_NAME = "Harbourside Plumbing & Gas Pty Ltd";

/** A small, fast, seeded generator (mulberry32): the same seed gives the same sequence. */
export function seededRandom(seed) {
  let a = seed >>> 0;
  const next = () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  return {
    next,
    between: (lo, hi) => lo + (hi - lo) * next(),
    int: (lo, hi) => lo + Math.floor((hi - lo + 1) * next()),
    pick: (list) => list[Math.floor(next() * list.length)],
    chance: (p) => next() < p,
  };
}

const pad = (n) => String(n).padStart(2, "0");
/** YYYY-MM-DD of a local calendar date. */
export const isoDate = (d) => `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;
const addDays = (d, days) => new Date(d.getFullYear(), d.getMonth(), d.getDate() + days);
const cents = (x) => Math.round(x * 100) / 100;

export const CUSTOMERS = [
  { name: "Strata Plus Management", email: "maintenance@strataplus.com.au", phone: "02 9262 4410", company: "Strata Plus Management Pty Ltd", kind: "commercial" },
  { name: "Bondi Beach Cafe", email: "owner@bondibeachcafe.com.au", phone: "02 9130 2271", company: "Bondi Beach Cafe", kind: "commercial" },
  { name: "Northshore Builders", email: "accounts@northshorebuilders.com.au", phone: "02 9411 7823", company: "Northshore Builders Pty Ltd", kind: "project" },
  { name: "Sarah Nguyen", email: "sarah.nguyen@gmail.com", phone: "0412 338 904", company: null, kind: "residential" },
  { name: "Marrickville Medical Centre", email: "practice@marrickvillemedical.com.au", phone: "02 9560 1188", company: "Marrickville Medical Centre", kind: "commercial" },
  { name: "James O'Connor", email: "jim.oconnor@bigpond.com", phone: "0421 775 310", company: null, kind: "residential" },
  { name: "Parramatta Real Estate", email: "pm@parramattare.com.au", phone: "02 9635 4402", company: "Parramatta Real Estate", kind: "commercial" },
  { name: "Priya Sharma", email: "priya.sharma@outlook.com", phone: "0433 129 876", company: null, kind: "residential" },
  { name: "Coogee Bay Hotel", email: "facilities@coogeebayhotel.com.au", phone: "02 9665 0000", company: "Coogee Bay Hotel", kind: "commercial" },
  { name: "Liam Walker", email: "liam.walker@icloud.com", phone: "0407 552 641", company: null, kind: "residential" },
  { name: "Inner West Childcare", email: "admin@innerwestchildcare.org.au", phone: "02 9518 3320", company: "Inner West Childcare Inc", kind: "commercial" },
  { name: "Chen Family Trust", email: "michael.chen@chenfamily.com.au", phone: "0418 220 117", company: "Chen Family Trust", kind: "residential" },
  { name: "Harris Park Dental", email: "reception@harrisparkdental.com.au", phone: "02 9891 6640", company: "Harris Park Dental", kind: "commercial" },
  { name: "Olivia Brown", email: "olivia.brown@gmail.com", phone: "0450 981 223", company: null, kind: "residential" },
  { name: "Summit Constructions", email: "projects@summitconstructions.com.au", phone: "02 8850 1934", company: "Summit Constructions Pty Ltd", kind: "project" },
  { name: "Manly Surf Club", email: "committee@manlysurfclub.org.au", phone: "02 9977 3655", company: "Manly Surf Life Saving Club", kind: "commercial" },
  { name: "Daniel Rossi", email: "d.rossi@optusnet.com.au", phone: "0422 640 918", company: null, kind: "residential" },
  { name: "Greenway Aged Care", email: "maintenance@greenwayaged.com.au", phone: "02 9799 4021", company: "Greenway Aged Care Ltd", kind: "commercial" },
  { name: "Emma Thompson", email: "emma.t@yahoo.com.au", phone: "0438 306 472", company: null, kind: "residential" },
  { name: "Rosebery Laundromat", email: "hello@roseberylaundromat.com.au", phone: "02 9697 2215", company: "Rosebery Laundromat", kind: "commercial" },
];

export const VENDORS = [
  { vendor_name: "Reece Plumbing Centre", vendor_type: "supplier", email: "trade.alexandria@reece.com.au", phone: "02 9310 4555", address: "12 Fountain St, Alexandria NSW 2015", payment_terms: "30 days EOM" },
  { vendor_name: "Tradelink Plumbing Supplies", vendor_type: "supplier", email: "marrickville@tradelink.com.au", phone: "02 9557 3011", address: "88 Sydenham Rd, Marrickville NSW 2204", payment_terms: "Net 30" },
  { vendor_name: "Bunnings Trade", vendor_type: "supplier", email: "tradeaccounts@bunnings.com.au", phone: "1300 728 835", address: "2 Hill Rd, Homebush West NSW 2140", payment_terms: "Net 14" },
  { vendor_name: "Sparkright Electrical", vendor_type: "contractor", email: "jobs@sparkright.com.au", phone: "0419 662 708", address: "4/17 Carrington Rd, Marrickville NSW 2204", payment_terms: "7 days" },
  { vendor_name: "Allianz Business Insurance", vendor_type: "service_provider", email: "business@allianz.com.au", phone: "13 10 13", address: null, payment_terms: "Quarterly" },
  { vendor_name: "Telstra Business", vendor_type: "service_provider", email: null, phone: "13 22 00", address: null, payment_terms: "Direct debit" },
  { vendor_name: "Ampol Fuel Card", vendor_type: "service_provider", email: "fuelcard@ampol.com.au", phone: "1300 365 378", address: null, payment_terms: "Monthly" },
  { vendor_name: "Hill & Co Accountants", vendor_type: "service_provider", email: "admin@hillco.com.au", phone: "02 9232 8100", address: "Level 5, 60 Pitt St, Sydney NSW 2000", payment_terms: "Net 14" },
];

export const BANK_ACCOUNTS = [
  { account_name: "Business Transaction", bank_name: "Commonwealth Bank", account_number_last4: "4821", account_type: "checking", current_balance: 48250.35, is_primary: true },
  { account_name: "Tax & GST Savings", bank_name: "Commonwealth Bank", account_number_last4: "7730", account_type: "savings", current_balance: 22400.0 },
  { account_name: "Business Platinum Card", bank_name: "Westpac", account_number_last4: "1094", account_type: "credit_card", current_balance: -3180.55 },
];

/** The team; `hours` is a normal fortnight's hours, used for the pay runs. */
export const EMPLOYEES = [
  { first_name: "Mick", last_name: "Donovan", position: "Licensed Plumber", department: "Field", employment_type: "full-time", pay_rate: 45.5, pay_frequency: "hourly", award_level: "Level 4, MA000036", email: "mick@harboursideplumbing.com.au", phone: "0414 220 381", hours: 76, startYearsBack: 6 },
  { first_name: "Tane", last_name: "Walker", position: "Licensed Plumber & Gasfitter", department: "Field", employment_type: "full-time", pay_rate: 47.25, pay_frequency: "hourly", award_level: "Level 5, MA000036", email: "tane@harboursideplumbing.com.au", phone: "0423 117 905", hours: 76, startYearsBack: 4 },
  { first_name: "Jordan", last_name: "Lee", position: "Plumber", department: "Field", employment_type: "full-time", pay_rate: 39.8, pay_frequency: "hourly", award_level: "Level 3, MA000036", email: "jordan@harboursideplumbing.com.au", phone: "0401 556 214", hours: 76, startYearsBack: 2 },
  { first_name: "Aisha", last_name: "Rahman", position: "Apprentice Plumber (2nd year)", department: "Field", employment_type: "full-time", pay_rate: 21.4, pay_frequency: "hourly", award_level: "Apprentice Year 2, MA000036", email: "aisha@harboursideplumbing.com.au", phone: "0447 903 662", hours: 76, startYearsBack: 1 },
  { first_name: "Ben", last_name: "Kowalski", position: "Labourer", department: "Field", employment_type: "casual", pay_rate: 32.0, pay_frequency: "hourly", casual_loading_rate: 0.25, award_level: "Level 1, MA000036", email: null, phone: "0432 871 055", hours: 48, startYearsBack: 1 },
  { first_name: "Karen", last_name: "Mitchell", position: "Office Manager", department: "Office", employment_type: "part-time", pay_rate: 36.5, pay_frequency: "hourly", award_level: null, email: "office@harboursideplumbing.com.au", phone: "02 9550 4412", hours: 48, startYearsBack: 5 },
];

// Income: the kinds of job and what each usually brings in.
const JOBS = {
  residential: [
    ["Blocked drain clearing", "blocked_drains", 260, 780],
    ["Tap, mixer and toilet repairs", "plumbing_services", 240, 690],
    ["Hot water system replacement", "hot_water", 2350, 4600],
    ["Bathroom renovation rough-in", "renovations", 3800, 7900],
    ["Burst pipe emergency call-out", "emergency_callout", 580, 1650],
    ["Gas cooktop and heater connection", "gas_fitting", 380, 980],
  ],
  commercial: [
    ["Backflow prevention device test", "compliance_testing", 380, 920],
    ["Grease trap service", "plumbing_services", 650, 1600],
    ["Commercial hot water service", "hot_water", 1200, 4200],
    ["Thermostatic mixing valve service", "compliance_testing", 480, 1150],
    ["Drain CCTV inspection and jetting", "blocked_drains", 780, 2200],
    ["After-hours leak repair", "emergency_callout", 900, 2600],
  ],
  project: [
    ["Rough-in plumbing stage", "project_work", 8500, 18500],
    ["Fit-off plumbing stage", "project_work", 6200, 12800],
    ["Stormwater and sewer connection", "project_work", 4800, 11200],
  ],
};

// Expenses: [description, category, vendor, low, high]; how often each comes is set below.
const WEEKLY = [["Fuel card statement", "fuel", "Ampol", 310, 520]];
const MONTHLY = [
  ["Workshop rent — Marrickville", "rent", null, 3400, 3400],
  ["Vehicle lease — 2 utes", "vehicle", null, 1486.2, 1486.2],
  ["Mobile and internet", "phone_internet", "Telstra", 238.5, 262.9],
  ["Job management software", "software", null, 149, 149],
  ["Google Ads — local services", "advertising", null, 420, 880],
];
const QUARTERLY = [
  ["Public liability and tools insurance", "insurance", "Allianz", 2860, 2860],
  ["BAS and bookkeeping", "accounting", "Hill & Co", 1320, 1650],
];
const MATERIALS = [
  ["Copper fittings and pipe", "materials", "Reece", 380, 2600],
  ["PVC drainage and fittings", "materials", "Tradelink", 240, 1900],
  ["Hot water unit for job", "materials", "Reece", 980, 2450],
  ["Consumables and sealants", "materials", "Bunnings Trade", 85, 420],
];
const OCCASIONAL = [
  ["Electrical subcontract — hot water isolation", "subcontractors", "Sparkright", 320, 1450],
  ["Drain camera repair", "tools_equipment", null, 450, 1800],
  ["Press tool and jaws", "tools_equipment", "Reece", 690, 2400],
  ["Tip fees — site waste", "waste_disposal", null, 120, 480],
  ["Vehicle service and tyres", "vehicle", null, 380, 1250],
];

/**
 * The year's transactions, oldest first: [date, customer or "", description, signed amount, category, status].
 * About 330 invoices and 280 bills.
 */
export function businessTransactions(today, rand) {
  const rows = [];
  const start = addDays(today, -364);
  const customers = CUSTOMERS;
  let job = 10240;
  for (let day = start; day <= today; day = addDays(day, 1)) {
    const weekday = day.getDay();
    const working = weekday >= 1 && weekday <= 5;
    const iso = isoDate(day);
    // Invoices: a little over one a working day; at the weekend only the odd call-out.
    const invoices = working ? rand.pick([0, 1, 1, 1, 2, 2]) : rand.chance(0.25) ? 1 : 0;
    for (let i = 0; i < invoices; i++) {
      const customer = rand.pick(customers);
      // At the weekend only burst pipes get a plumber out.
      const [what, category, lo, hi] = working ? rand.pick(JOBS[customer.kind]) : JOBS.residential[4];
      const amount = cents(rand.between(lo, hi));
      const ageDays = (today - day) / 86400000;
      const status = ageDays < 14 ? (rand.chance(0.6) ? "unpaid" : "paid") : ageDays < 45 && rand.chance(0.12) ? "overdue" : "paid";
      rows.push([iso, customer.name, `${what} — Job ${job++}`, amount, category, status]);
    }
    const bill = ([what, category, vendor, lo, hi]) =>
      rows.push([iso, "", vendor ? `${what} (${vendor})` : what, -cents(rand.between(lo, hi)), category, "paid"]);
    if (weekday === 1) WEEKLY.forEach(bill);
    if (day.getDate() === 1) MONTHLY.forEach(bill);
    if (day.getDate() === 15 && day.getMonth() % 3 === 0) QUARTERLY.forEach(bill);
    // Materials: two or three trade-counter runs a week.
    if (working && rand.chance(0.55)) bill(rand.pick(MATERIALS));
    if (working && rand.chance(0.06)) bill(rand.pick(OCCASIONAL));
  }
  return rows;
}

/** Fortnightly pay runs: the last one ends on the Sunday before `today`, 25 in all, oldest first. */
export function payRunPeriods(today, count = 25) {
  const lastEnd = addDays(today, -((today.getDay() + 7) % 7 || 7));
  const periods = [];
  for (let i = count - 1; i >= 0; i--) {
    const end = addDays(lastEnd, -14 * i);
    periods.push({ pay_period_start: isoDate(addDays(end, -13)), pay_period_end: isoDate(end), payment_date: isoDate(addDays(end, 3)) });
  }
  return periods;
}

/** Eight documents, each expiry set against `today` so that every state shows. */
export function complianceDocuments(today) {
  const on = (days) => isoDate(addDays(today, days));
  return [
    { name: "NSW Contractor Licence — Plumbing", category: "business", subcategory: "Contractor Licence", issuing_authority: "NSW Fair Trading", document_number: "PL-284113C", holder_name: "Harbourside Plumbing & Gas", issue_date: on(-700), expiry_date: on(395), notes: "Covers plumbing, drainage and gasfitting." },
    { name: "Tane Walker — Gasfitter Licence", category: "staff", subcategory: "Gasfitting Licence", issuing_authority: "NSW Fair Trading", document_number: "GF-119875", holder_name: "Tane Walker", issue_date: on(-1035), expiry_date: on(52) },
    { name: "Public Liability Insurance $20M", category: "insurance", subcategory: "Public Liability", issuing_authority: "Allianz Australia", document_number: "PLI-5520193", holder_name: "Harbourside Plumbing & Gas", issue_date: on(-353), expiry_date: on(12), notes: "Renewal quote requested from broker." },
    { name: "Workers Compensation Policy", category: "insurance", subcategory: "Workers Compensation", issuing_authority: "icare NSW", document_number: "WC-88410327", holder_name: "Harbourside Plumbing & Gas", issue_date: on(-160), expiry_date: on(205) },
    { name: "Ute Registration — DX 42 KP", category: "equipment", subcategory: "Vehicle Registration", issuing_authority: "Service NSW", document_number: "DX42KP", holder_name: "Harbourside Plumbing & Gas", issue_date: on(-374), expiry_date: on(-9), notes: "Pink slip booked; rego lapsed." },
    { name: "Aisha Rahman — White Card", category: "staff", subcategory: "White Card", issuing_authority: "SafeWork NSW", document_number: "WC-3318842", holder_name: "Aisha Rahman", issue_date: on(-420), expiry_date: null },
    { name: "Mick Donovan — Backflow Accreditation", category: "staff", subcategory: "Backflow Prevention", issuing_authority: "Sydney Water", document_number: "BF-20771", holder_name: "Mick Donovan", issue_date: on(-1090), expiry_date: on(3) },
    { name: "Working at Heights — Jordan Lee", category: "staff", subcategory: "Working at Heights", issuing_authority: "TAFE NSW", document_number: "WAH-664120", holder_name: "Jordan Lee", issue_date: on(-655), expiry_date: on(75) },
  ];
}

/**
 * Fills a running back end with the plumbing firm. Answers what it made:
 * { business, customers, vendors, bankAccounts, employees, payrollRuns, documents, transactions }
 * (`transactions` is the number of transactions the import created).
 *
 * Options: `today` (a Date; the year ends on its local calendar day), `seed`,
 * `conversation` (also store a short analyst conversation, for the chat screen).
 */
export async function seedRealisticBusiness(invoke, { today = new Date(), seed = 20240701, conversation = false } = {}) {
  const rand = seededRandom(seed);
  const day = new Date(today.getFullYear(), today.getMonth(), today.getDate());

  const profile = { name: BUSINESS_NAME, industry: "trades", country: "AU", businessType: "company", fairWorkAward: "MA000036", employees: EMPLOYEES.length };
  let business = await invoke("get_business");
  if (business) await invoke("update_business", { id: business.id, ...profile });
  else await invoke("create_business", profile);
  business = await invoke("get_business");
  // The compliance register has been set up, as by a user who has used it.
  await invoke("save_setting", { key: "wardel_industry", value: "trades" });
  await invoke("save_setting", { key: "wardel_onboarded", value: "true" });

  const customers = [];
  for (const { kind: _kind, ...c } of CUSTOMERS) customers.push(await invoke("create_customer", c));

  const vendors = [];
  for (const v of VENDORS) {
    const input = Object.fromEntries(Object.entries(v).filter(([, value]) => value !== null));
    vendors.push(await invoke("create_vendor", { input }));
  }

  const bankAccounts = [];
  for (const a of BANK_ACCOUNTS) bankAccounts.push(await invoke("create_bank_account", { input: a }));

  const employees = [];
  for (const { hours: _hours, startYearsBack, ...e } of EMPLOYEES) {
    const input = Object.fromEntries(Object.entries(e).filter(([, value]) => value !== null));
    input.start_date = isoDate(new Date(day.getFullYear() - startYearsBack, (startYearsBack * 5) % 12, 1 + startYearsBack * 3));
    employees.push(await invoke("create_employee", { input }));
  }

  const payrollRuns = [];
  for (const period of payRunPeriods(day)) {
    const run = await invoke("create_payroll_run", { input: period });
    for (const [i, e] of EMPLOYEES.entries()) {
      // Casual hours move week to week; the others miss the odd day.
      const hours = e.employment_type === "casual" ? rand.int(24, 60) : e.hours - (rand.chance(0.15) ? 7.6 : 0);
      const rate = e.pay_rate * (1 + (e.casual_loading_rate ?? 0));
      const gross = cents(rate * hours);
      const tax = cents(gross * (gross > 2500 ? 0.26 : gross > 1500 ? 0.21 : 0.14));
      const superAmount = cents(gross * 0.115);
      await invoke("create_payroll_line_item", {
        input: {
          payroll_run_id: run.id, employee_id: employees[i].id, hours_worked: hours,
          gross_wages: gross, tax_withheld: tax, super_contribution: superAmount, other_deductions: 0, net_pay: cents(gross - tax),
        },
      });
    }
    payrollRuns.push(await invoke("get_payroll_run", { id: run.id }));
  }

  const documents = [];
  for (const d of complianceDocuments(day)) {
    const input = Object.fromEntries(Object.entries({ user_id: business.id, ...d }).filter(([, value]) => value !== null && value !== undefined));
    documents.push(await invoke("create_compliance_document", { input, fileData: null }));
  }

  const rows = businessTransactions(day, rand);
  const transactions = await importRows(invoke, rows);

  if (conversation) await storeConversation(invoke);

  return { business, customers, vendors, bankAccounts, employees, payrollRuns, documents, transactions };
}

const csvCell = (v) => (/[",\n]/.test(String(v)) ? `"${String(v).replaceAll('"', '""')}"` : String(v));

/** Imports the rows as a user's CSV of invoices and bills; answers the number of transactions made. */
async function importRows(invoke, rows) {
  const dir = mkdtempSync(join(tmpdir(), "vantrel-seed-"));
  try {
    const file = join(dir, "harbourside-invoices-and-bills.csv");
    const header = ["Date", "Customer", "Job", "Amount", "Category", "Status"];
    writeFileSync(file, [header, ...rows].map((r) => r.map(csvCell).join(",")).join("\n") + "\n");
    const preview = await invoke("import_file", { filePath: file });
    const result = await invoke("normalize_import", {
      importId: preview.id,
      mapping: { Date: "date", Customer: "customer", Job: "service", Amount: "amount", Category: "category", Status: "payment_status" },
    });
    return result.transactions_created;
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

/** Two questions and answers with the analyst, the answers in Markdown. */
async function storeConversation(invoke) {
  const { id } = await invoke("get_or_create_conversation", { workerId: "kavel" });
  const exchange = [
    ["user", "How is my cash flow looking?"],
    ["assistant", "Your cash position is **healthy** but tightening:\n\n- Bank balance across active accounts: **$67,469.80**\n- Average monthly spend: about **$14,900**\n- That is roughly **4.5 months** of runway\n\n> Materials spend rose in the last two months; check whether those jobs have been invoiced.\n\nWould you like a breakdown by supplier?"],
    ["user", "Which customers owe the most"],
    ["assistant", "Three customers hold most of the unpaid invoices:\n\n1. **Northshore Builders** — rough-in stage, 21 days outstanding\n2. **Strata Plus Management** — two drain jobs\n3. **Coogee Bay Hotel** — after-hours leak repair\n\nA friendly reminder to Northshore first would free up the most cash."],
  ];
  for (const [role, content] of exchange) await invoke("save_message", { conversationId: id, role, content });
}
