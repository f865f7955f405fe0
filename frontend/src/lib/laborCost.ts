import type { LaborCostCalculation, LaborCostCalculationRecord } from "./types";

// Record order of the calculation; the snake_case key is derived from each name.
export const laborCostFields = [
  "id", "name", "createdAt", "numEmployees", "employmentPayType", "hourlyRate", "weeklyPay",
  "annualSalary", "hoursPerWeek", "employmentType", "state", "industry", "superRate",
  "workersCompRate", "payrollTaxRate", "leaveLoadingRate", "uniformsCost", "toolsCost",
  "vehicleCost", "phoneCost", "trainingCost", "baseHourly", "trueHourlyCost", "burdenPercentage",
  "totalWeeklyCost", "totalMonthlyCost", "totalAnnualCost",
] as const;

const optionalFields = new Set<string>(["hourlyRate", "weeklyPay", "annualSalary"]);

export function snakeCase(name: string): string {
  return name.replace(/[A-Z]/g, (c) => `_${c.toLowerCase()}`);
}

/** Page form → command record: the three optional amounts become null when absent. */
export function laborCostToRecord(calc: LaborCostCalculation): LaborCostCalculationRecord {
  const source = calc as unknown as Record<string, unknown>;
  const record: LaborCostCalculationRecord = {};
  for (const field of laborCostFields) {
    const value = source[field];
    record[snakeCase(field)] = optionalFields.has(field) ? (value ?? null) : value;
  }
  return record;
}

/** Command record → page form: a null optional amount becomes an absent field. */
export function laborCostFromRecord(record: LaborCostCalculationRecord): LaborCostCalculation {
  const calc: Record<string, unknown> = {};
  for (const field of laborCostFields) {
    const value = record[snakeCase(field)];
    if (optionalFields.has(field) && (value === null || value === undefined)) continue;
    calc[field] = value;
  }
  return calc as unknown as LaborCostCalculation;
}
