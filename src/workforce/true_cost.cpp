#include "workforce/true_cost.hpp"

#include <cmath>
#include <cstdio>
#include <optional>

#include <fmt/format.h>

#include "database/connection.hpp"
#include "services/clock.hpp"

namespace vantrel {

namespace {

// Australian on-cost rules the seeded tables do not carry.

// The superannuation guarantee (percent of the super base) by the day it took effect, latest
// last; a day before the first row takes the rate before it.
struct SuperGuaranteeStep {
    std::chrono::year_month_day from;
    double percent;
};
constexpr double kSuperannuationRateBefore = 11.5;
constexpr SuperGuaranteeStep kSuperGuaranteeSteps[] = {
    {std::chrono::year{2025} / std::chrono::July / 1, 12.0},
};

constexpr double kCasualSuperBaseFactor = 1.25;  // a casual's super base, whatever their own loading
constexpr double kDefaultCasualLoading = 0.25;   // fraction, when the employee has none stored
constexpr double kAnnualLeavePct = 7.69;
constexpr double kSickLeavePct = 3.85;
constexpr double kPublicHolidayPct = 3.85;
constexpr double kLeaveFactor = 0.1539;  // the three leave percentages together
constexpr double kPayrollProcessingPerHour = 0.46;
constexpr double kUniformEquipmentPerHour = 0.24;
constexpr double kHoursPerMonth = 173.33;
constexpr double kAnnualHoursFullTime = 1976.0;  // 52 x 38, also for casuals
constexpr double kAnnualHoursPartTime = 1040.0;

// Stand-ins for a rate row that is missing, NULL or unreadable.
constexpr double kFallbackWorkersCompRate = 2.5;
constexpr double kFallbackPayrollTaxRate = 4.85;
constexpr double kFallbackPayrollTaxThreshold = 1200000.0;
constexpr double kFallbackTrainingCost = 2000.0;
constexpr double kFallbackTurnoverMonths = 24.0;
constexpr const char* kFallbackState = "NSW";
constexpr const char* kFallbackIndustry = "other";

constexpr std::string_view kEmployeeSql =
    "SELECT first_name || ' ' || last_name, pay_rate, pay_frequency, employment_type, casual_loading_rate "
    "FROM employees WHERE id = ?1";

// The batch: every active employee with a pay rate, their pay read in the same pass that finds
// them. The columns of `kEmployeeSql` keep their places (a failed conversion names its column the
// same way); the id comes last.
constexpr std::string_view kActiveEmployeeCountSql =
    "SELECT count(*) FROM employees WHERE status = 'active' AND pay_rate IS NOT NULL";

constexpr std::string_view kActiveEmployeesPaySql =
    "SELECT first_name || ' ' || last_name, pay_rate, pay_frequency, employment_type, casual_loading_rate, id "
    "FROM employees WHERE status = 'active' AND pay_rate IS NOT NULL";

struct EmployeePay {
    std::string name;
    std::optional<double> pay_rate;
    std::optional<std::string> pay_frequency;
    std::optional<std::string> employment_type;
    std::optional<double> casual_loading_rate;
};

EmployeePay employee_pay_from_row(Row& row) {
    return EmployeePay{row.get<std::string>(0), row.get<std::optional<double>>(1),
                       row.get<std::optional<std::string>>(2), row.get<std::optional<std::string>>(3),
                       row.get<std::optional<double>>(4)};
}

// What every employee of one business shares: the state and industry and the rates and wages
// looked up for them. Read once per batch under the same lock, so every employee sees the same.
struct BusinessRates {
    std::string state;
    std::string industry;
    double workers_comp_rate = kFallbackWorkersCompRate;
    double payroll_tax_rate = kFallbackPayrollTaxRate;
    double payroll_tax_threshold = kFallbackPayrollTaxThreshold;
    double gross_wages_12_months = 0.0;
    double training_cost = kFallbackTrainingCost;
    double turnover_months = kFallbackTurnoverMonths;
    double superannuation_rate = kSuperannuationRateBefore;
};

// "YYYY-MM-DD" and "YYYY-MM" of a calculation date.
std::string date_text(std::chrono::year_month_day day) {
    return fmt::format("{:04}-{:02}-{:02}", static_cast<int>(day.year()), static_cast<unsigned>(day.month()),
                       static_cast<unsigned>(day.day()));
}
std::string month_text(std::chrono::year_month_day day) { return date_text(day).substr(0, 7); }

BusinessRates load_business_rates(const Connection& conn, std::pair<std::string, std::string> business,
                                  std::chrono::year_month_day on) {
    BusinessRates rates;
    rates.state = std::move(business.first);
    rates.industry = std::move(business.second);
    rates.superannuation_rate = superannuation_guarantee_rate(on);

    auto wc = conn.query_row("SELECT workers_comp_rate_typical FROM industry_cost_factors WHERE industry = ?1",
                             [](Row& r) { return r.try_get<std::optional<double>>(0); }, rates.industry);
    if (wc && *wc) rates.workers_comp_rate = **wc;

    auto tax = conn.query_row("SELECT tax_rate, threshold FROM payroll_tax_rates WHERE state = ?1",
                              [](Row& r) { return std::pair<double, double>(r.get<double>(0), r.get<double>(1)); },
                              rates.state);
    if (tax) {
        rates.payroll_tax_rate = tax->first;
        rates.payroll_tax_threshold = tax->second;
    }

    // The twelve months before the calculation date (today on the clock of the command or sync that
    // asked). Every run counts, whatever its status; SQLite's own date arithmetic on the stored text.
    auto wages = conn.query_value<double>(
        "SELECT COALESCE(SUM(total_gross_wages), 0) FROM payroll_runs WHERE payment_date >= date(?1, '-12 months')",
        date_text(on));
    if (wages) rates.gross_wages_12_months = *wages;

    auto training = conn.query_row(
        "SELECT typical_training_cost, typical_turnover_months FROM industry_cost_factors WHERE industry = ?1",
        [](Row& r) {
            return std::pair<std::optional<double>, std::optional<double>>(r.get<std::optional<double>>(0),
                                                                           r.get<std::optional<double>>(1));
        },
        rates.industry);
    if (training) {
        rates.training_cost = training->first.value_or(kFallbackTrainingCost);
        rates.turnover_months = training->second.value_or(kFallbackTurnoverMonths);
    }
    return rates;
}

std::string normalize_employment_type(const std::string& type) {
    std::string lower = type;
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    if (lower == "pt" || lower == "parttime" || lower == "part_time" || lower == "part-time") return "part_time";
    if (lower == "cas" || lower == "casual") return "casual";
    // "ft", "full_time", "permanent" and anything unknown count as full-time.
    return "full_time";
}

// Exact, case-sensitive spellings; anything else (even "Weekly") is taken as an hourly rate.
double hourly_base(double pay_rate, const std::string& frequency) {
    if (frequency == "daily") return pay_rate / 7.6;
    if (frequency == "weekly") return pay_rate / 38.0;
    if (frequency == "fortnightly") return pay_rate / 76.0;
    if (frequency == "monthly") return pay_rate / kHoursPerMonth;
    if (frequency == "salary" || frequency == "annual") return pay_rate / 2080.0;  // 52 x 40
    return pay_rate;
}

// Any failure to read the employee, the missing row included, is reported the same way.
Error employee_not_found(const DbError& e) { return database_failure("Employee not found", e); }

Result<EmployeePay> read_employee_pay(Statement& employee_query, const std::string& id) {
    auto pay = employee_query.query_row(employee_pay_from_row, id);
    if (!pay) return std::unexpected(employee_not_found(pay.error()));
    return std::move(*pay);
}

Result<TrueCostBreakdown> breakdown_for(const std::string& id, const EmployeePay& pay, const BusinessRates& rates) {
    const double pay_rate = pay.pay_rate.value_or(0.0);
    const std::string type = normalize_employment_type(pay.employment_type.value_or("full_time"));
    const bool casual = type == "casual";

    const double base = hourly_base(pay_rate, pay.pay_frequency.value_or("hourly"));
    if (!(base > 0.0)) return fail(ErrorKind::refused, fmt::format("Employee {} has no valid pay rate", pay.name));

    const double super_base = casual ? kCasualSuperBaseFactor * base : base;
    const bool tax_applies = rates.gross_wages_12_months > rates.payroll_tax_threshold;

    TrueCostBreakdown b;
    b.employee_id = id;
    b.employee_name = pay.name;
    b.base_hourly_rate = base;
    b.employment_type = type;
    b.superannuation_rate = rates.superannuation_rate;
    b.superannuation_per_hour = super_base * (rates.superannuation_rate / 100.0);
    b.workers_comp_rate = rates.workers_comp_rate;
    b.workers_comp_per_hour = (rates.workers_comp_rate / 100.0) * base;
    b.payroll_tax_rate = rates.payroll_tax_rate;
    b.payroll_tax_per_hour = tax_applies ? (rates.payroll_tax_rate / 100.0) * base : 0.0;
    b.payroll_tax_applies = tax_applies;
    if (casual) {
        const double loading = pay.casual_loading_rate.value_or(kDefaultCasualLoading);
        b.casual_loading_rate = loading * 100.0;
        b.casual_loading_per_hour = loading * base;
    } else {
        b.annual_leave_pct = kAnnualLeavePct;
        b.sick_leave_pct = kSickLeavePct;
        b.public_holiday_pct = kPublicHolidayPct;
        b.total_leave_per_hour = kLeaveFactor * base;
    }
    b.payroll_processing_per_hour = kPayrollProcessingPerHour;
    b.training_onboarding_per_hour = rates.training_cost / (rates.turnover_months * kHoursPerMonth);
    b.uniform_equipment_per_hour = kUniformEquipmentPerHour;

    // Summed in this order so the figure is the same to the last bit wherever it is computed.
    double total = casual ? b.casual_loading_per_hour + base : base;
    total += b.superannuation_per_hour;
    total += b.workers_comp_per_hour;
    total += b.payroll_tax_per_hour;
    total += b.total_leave_per_hour;
    total += b.payroll_processing_per_hour;
    total += b.training_onboarding_per_hour;
    total += b.uniform_equipment_per_hour;
    b.total_true_cost_per_hour = total;
    b.markup_percentage = (total - base) / base * 100.0;
    b.annual_cost = (type == "part_time" ? kAnnualHoursPartTime : kAnnualHoursFullTime) * total;

    // Extreme stored rates (1.7e308 with a loading of -1.7e308, say) overflow: such figures
    // would reach the page as null and the table refuses them, so the employee gets an error.
    for (const double figure :
         {b.base_hourly_rate, b.superannuation_per_hour, b.workers_comp_per_hour, b.payroll_tax_per_hour,
          b.casual_loading_rate, b.casual_loading_per_hour, b.total_leave_per_hour, b.training_onboarding_per_hour,
          b.total_true_cost_per_hour, b.markup_percentage, b.annual_cost, b.workers_comp_rate, b.payroll_tax_rate}) {
        if (!std::isfinite(figure))
            return fail(ErrorKind::refused, fmt::format("Employee {} has pay figures too large to calculate", pay.name));
    }
    return b;
}

constexpr std::string_view kSaveBreakdownSql =
    "INSERT OR REPLACE INTO employee_cost_breakdown (employee_id, calculation_date, base_hourly_rate, "
    "employment_type, superannuation_rate, superannuation_per_hour, workers_comp_rate, workers_comp_per_hour, "
    "payroll_tax_rate, payroll_tax_per_hour, payroll_tax_applies, casual_loading_rate, casual_loading_per_hour, "
    "annual_leave_pct, sick_leave_pct, public_holiday_pct, total_leave_per_hour, payroll_processing_per_hour, "
    "training_onboarding_per_hour, uniform_equipment_per_hour, total_true_cost_per_hour, markup_percentage, "
    "annual_cost) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, "
    "?20, ?21, ?22, ?23)";

std::expected<void, std::string> save_breakdown_with(Statement& insert, const std::string& month,
                                                     const TrueCostBreakdown& b) {
    auto r = insert.execute(b.employee_id, month, b.base_hourly_rate, b.employment_type, b.superannuation_rate,
                            b.superannuation_per_hour, b.workers_comp_rate, b.workers_comp_per_hour,
                            b.payroll_tax_rate, b.payroll_tax_per_hour, b.payroll_tax_applies ? 1 : 0,
                            b.casual_loading_rate, b.casual_loading_per_hour, b.annual_leave_pct, b.sick_leave_pct,
                            b.public_holiday_pct, b.total_leave_per_hour, b.payroll_processing_per_hour,
                            b.training_onboarding_per_hour, b.uniform_equipment_per_hour,
                            b.total_true_cost_per_hour, b.markup_percentage, b.annual_cost);
    if (!r) return std::unexpected(database_error(r.error()));
    return {};
}

// Warnings go to standard error as whole lines: the work they report on carries on.
void warn(const std::string& line) { std::fputs((line + "\n").c_str(), stderr); }

// A breakdown that was computed but not stored is still answered; say so rather than lose it.
void warn_not_stored(const TrueCostBreakdown& b, const std::string& error) {
    warn(fmt::format("Warning: Failed to store cost breakdown for employee {}: {}", b.employee_id, error));
}

// Computes and stores every active employee that has a pay rate, calling `on_computed` with each
// breakdown and `on_failed` with each id that could not be computed. One statement of each kind
// serves the whole batch.
template <class OnComputed, class OnFailed>
std::expected<void, DbError> run_batch(Connection& conn, std::pair<std::string, std::string> business,
                                       std::chrono::year_month_day on, OnComputed&& on_computed,
                                       OnFailed&& on_failed) {
    auto employees = conn.prepare(kActiveEmployeesPaySql);
    if (!employees) return std::unexpected(std::move(employees.error()));

    const BusinessRates rates = load_business_rates(conn, std::move(business), on);
    auto insert = conn.prepare(kSaveBreakdownSql);
    const std::string month = month_text(on);

    // The month's rows are written in one transaction: a commit per employee would cost a sync of
    // the file each, with every other command waiting on the lock. A failed row is still only that
    // row's statement, undone on its own.
    auto tx = conn.transaction();
    if (!tx) warn(fmt::format("Warning: Failed to begin storing cost breakdowns: {}", tx.error().text()));

    for (;;) {
        auto stepped = employees->step();
        if (!stepped || !*stepped) break;
        Row row = employees->row();
        auto id = row.try_get<std::string>(5);
        if (!id) continue;  // an id that is not text cannot be looked up, so it was never listed
        auto pay = detail::map_row(employee_pay_from_row, row);
        // A row that cannot be read has no name to give: its id says which employee it is.
        Result<TrueCostBreakdown> breakdown =
            pay ? breakdown_for(*id, *pay, rates)
                : fail(ErrorKind::storage, fmt::format("Employee {} could not be read: {}", *id,
                                                        database_error(pay.error())));
        if (!breakdown) {
            on_failed(*id, breakdown.error().text);
            continue;
        }
        if (!insert) warn_not_stored(*breakdown, database_error(insert.error()));
        else if (auto stored = save_breakdown_with(*insert, month, *breakdown); !stored)
            warn_not_stored(*breakdown, stored.error());
        on_computed(std::move(*breakdown));
    }
    employees->reset();
    if (tx) {
        if (auto committed = tx->commit(); !committed)
            warn(fmt::format("Warning: Failed to store cost breakdowns: {}", committed.error().text()));
    }
    return {};
}

}  // namespace

double superannuation_guarantee_rate(std::chrono::year_month_day day) {
    double rate = kSuperannuationRateBefore;
    for (const auto& step : kSuperGuaranteeSteps) {
        if (day >= step.from) rate = step.percent;
    }
    return rate;
}

std::pair<std::string, std::string> load_business_state_industry(const Connection& conn) {
    auto row = conn.query_row("SELECT state, industry FROM business LIMIT 1", [](Row& r) {
        return std::pair<std::optional<std::string>, std::optional<std::string>>(
            r.get<std::optional<std::string>>(0), r.get<std::optional<std::string>>(1));
    });
    if (!row) return {kFallbackState, kFallbackIndustry};
    return {row->first.value_or(kFallbackState), row->second.value_or(kFallbackIndustry)};
}

Result<TrueCostBreakdown> compute_true_cost(const Connection& conn, const std::string& employee_id,
                                            std::chrono::year_month_day on) {
    auto employee_query = conn.prepare(kEmployeeSql);
    if (!employee_query) return std::unexpected(employee_not_found(employee_query.error()));
    auto pay = read_employee_pay(*employee_query, employee_id);
    if (!pay) return std::unexpected(std::move(pay.error()));
    // The pay-rate check needs no rate: an employee without a usable rate fails before any lookup.
    if (!(hourly_base(pay->pay_rate.value_or(0.0), pay->pay_frequency.value_or("hourly")) > 0.0))
        return fail(ErrorKind::refused, fmt::format("Employee {} has no valid pay rate", pay->name));
    const BusinessRates rates = load_business_rates(conn, load_business_state_industry(conn), on);
    return breakdown_for(employee_id, *pay, rates);
}

Result<TrueCostSummary> calculate_all_true_costs_on(DatabaseConnection& db, std::chrono::year_month_day on) {
    return db.with_lock([on](Connection& conn) -> Result<TrueCostSummary> {
        TrueCostSummary summary;
        auto business = load_business_state_industry(conn);
        summary.business_state = business.first;
        summary.business_industry = business.second;

        // Sized once: a thousand breakdowns grown step by step cost more in copies and fresh
        // pages than the count does.
        if (auto count = conn.query_value<std::int64_t>(kActiveEmployeeCountSql); count && *count > 0)
            summary.employees.reserve(static_cast<std::size_t>(*count));

        double markup_sum = 0.0;
        auto ran = run_batch(
            conn, std::move(business), on,
            [&](TrueCostBreakdown&& b) {
                summary.total_annual_cost += b.annual_cost;
                markup_sum += b.markup_percentage;
                summary.employees.push_back(std::move(b));
            },
            [&](const std::string& id, const std::string& error) {
                warn(fmt::format("Warning: Failed to calculate cost for employee {}: {}", id, error));
                summary.not_costed.push_back(error);
            });
        if (!ran) return std::unexpected(database_failure(ran.error()));
        if (!summary.employees.empty())
            summary.average_markup_pct = markup_sum / static_cast<double>(summary.employees.size());
        return summary;
    });
}

void recalculate_all_true_costs(Connection& conn, std::chrono::year_month_day on) {
    // A statement that cannot be prepared leaves nothing to recalculate; the sync goes on regardless.
    (void)run_batch(
        conn, load_business_state_industry(conn), on, [](TrueCostBreakdown&&) {},
        [](const std::string& id, const std::string& error) {
            warn(fmt::format("True cost recalc: skipped employee {}: {}", id, error));
        });
}

std::expected<void, std::string> recalculate_all_true_costs_locked(DatabaseConnection& db, const Clock& clock) {
    const std::chrono::year_month_day today = utc_today(clock);
    return db.with_lock([today](Connection& conn) -> std::expected<void, std::string> {
        recalculate_all_true_costs(conn, today);
        return {};
    });
}

}  // namespace vantrel
