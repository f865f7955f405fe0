// One employee's true cost per hour, line by line, with the yearly effect.
import { X } from "lucide-react";
import type { ReactNode } from "react";
import { AskLink } from "../analysis/parts";
import { employmentTypeLabel } from "./employees";
import { useAssistantSettings } from "../session/stores";
import { formatMoney, formatRate } from "../lib/format";
import { CardFigure } from "../ui/CardFigure";
import { baseAnnually, hiddenAnnualCost, overheadPerHour, type TrueCostBreakdown } from "./trueCost";
import { Modal, ModalTitle } from "../ui/Modal";

const optimiseQuestion = "/chat?q=How+can+I+optimize+my+labor+costs+while+maintaining+service+quality";

export function CostRow({ label, note, amount, base = false, muted = false, tone, children }: {
  label: string;
  note?: ReactNode;
  amount: number | string;
  base?: boolean;
  muted?: boolean;
  tone?: string;
  children?: ReactNode;
}) {
  const shown = typeof amount === "string" ? amount : `${base ? "" : "+"}${formatMoney(amount)}`;
  return (
    <div className={`cost-row ${muted ? "cost-row--muted" : ""} ${tone ? `cost-row--${tone}` : ""}`}>
      <div>
        <div className="cost-row__label">{label}</div>
        {note && <div className="cost-row__note">{note}</div>}
        {children}
      </div>
      <div className="cost-row__amount">{shown}</div>
    </div>
  );
}

export function EmployeeCostDetail({ breakdown: b, onClose }: { breakdown: TrueCostBreakdown; onClose: () => void }) {
  const base = b.base_hourly_rate;
  const total = b.total_true_cost_per_hour;
  const aiName = useAssistantSettings((st) => st.aiName);
  return (
    <Modal className="modal cost-detail" onClose={onClose}>
      <div className="modal__header">
        <div>
          <ModalTitle className="modal__title">{b.employee_name}</ModalTitle>
          <p className="records__sub">{employmentTypeLabel(b.employment_type)} employee</p>
        </div>
        <button type="button" className="btn btn--ghost btn--icon" aria-label="Close panel" onClick={onClose}>
          <X size={18} />
        </button>
      </div>

      <div className="cost-compare">
        <div>
          <div className="records__sub">What you think you pay</div>
          <CardFigure className="cost-compare__figure" text={formatMoney(base)} />
          <div className="records__sub">per hour</div>
        </div>
        <div className="cost-compare__arrow">→</div>
        <div>
          <div className="records__sub">What you actually pay</div>
          <CardFigure className="cost-compare__figure cost-compare__figure--true" text={formatMoney(total)} />
          <div className="records__sub">per hour</div>
        </div>
      </div>
      <p className="cost-compare__line">+{formatRate(b.markup_percentage)} more than you thought</p>
      <p className="cost-compare__line">That&apos;s an extra {formatMoney(total - base)}/hour you&apos;re paying</p>

      <h3 className="cost-detail__heading">Complete Cost Breakdown</h3>
      <div className="cost-rows" data-testid="cost-rows">
        <CostRow label="Base Hourly Wage" note="The rate you agreed to pay" amount={base} base tone="base" />
        {b.casual_loading_per_hour > 0 && (
          <CostRow label={`Casual Loading (${formatRate(b.casual_loading_rate, 0)})`} note="Extra 25% — replaces leave entitlements" amount={b.casual_loading_per_hour} tone="casual" />
        )}
        <CostRow label={`Superannuation (${b.superannuation_rate}%)`} note="Mandatory retirement savings contribution" amount={b.superannuation_per_hour} tone="super" />
        <CostRow label={`Workers Compensation (${formatRate(b.workers_comp_rate, 2)})`} note="Insurance for workplace injuries (industry-specific)" amount={b.workers_comp_per_hour} tone="comp" />
        {b.payroll_tax_applies ? (
          <CostRow label={`Payroll Tax (${b.payroll_tax_rate}%)`} note="State tax on wages (above threshold)" amount={b.payroll_tax_per_hour} tone="tax" />
        ) : (
          <CostRow label="Payroll Tax" note="Not applicable (below threshold)" amount="$0.00" muted />
        )}
        {b.total_leave_per_hour > 0 && (
          <CostRow label="Leave Entitlements" amount={`+${formatMoney(b.total_leave_per_hour)}`} tone="leave">
            <div className="cost-row__note">Annual leave: {formatRate(b.annual_leave_pct, 2)} (4 weeks/year)</div>
            <div className="cost-row__note">Sick/personal: {formatRate(b.sick_leave_pct, 2)} (10 days/year)</div>
            <div className="cost-row__note">Public holidays: {formatRate(b.public_holiday_pct, 2)} (~10 days/year)</div>
          </CostRow>
        )}
        <CostRow label="Overhead & Administration" amount={`+${formatMoney(overheadPerHour(b))}`} tone="overhead">
          <div className="cost-row__note">Payroll processing: {formatMoney(b.payroll_processing_per_hour)}/hr</div>
          <div className="cost-row__note">Training &amp; onboarding: {formatMoney(b.training_onboarding_per_hour)}/hr</div>
          <div className="cost-row__note">Uniforms &amp; equipment: {formatMoney(b.uniform_equipment_per_hour)}/hr</div>
        </CostRow>
        <div className="cost-row cost-row--total">
          <div className="cost-row__label">TOTAL TRUE COST PER HOUR</div>
          <div className="cost-row__amount">{formatMoney(total)}</div>
        </div>
      </div>

      <h3 className="cost-detail__heading">Annual Impact</h3>
      <div className="summary-lines" data-testid="annual-impact">
        <div className="summary-line"><span>Base wage annually:</span><span>{formatMoney(baseAnnually(b))}</span></div>
        <div className="summary-line"><span>True cost annually:</span><span>{formatMoney(b.annual_cost)}</span></div>
        <div className="summary-line summary-line--total"><span>Hidden annual cost:</span><span>+{formatMoney(hiddenAnnualCost(b))}</span></div>
      </div>
      <p className="records__sub">That&apos;s {formatRate(b.markup_percentage)} more than you budgeted</p>

      <div className="modal__actions">
        <AskLink question={optimiseQuestion}>{`Ask ${aiName}: How to Optimize Labor Costs`}</AskLink>
        <button type="button" className="btn btn--secondary" onClick={onClose}>Close</button>
      </div>
    </Modal>
  );
}
