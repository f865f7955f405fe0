import { ShieldCheck } from "lucide-react";
import { useState } from "react";
import { call } from "../ipc/commands";
import { Spinner } from "../ui/Spinner";
import { INDUSTRIES, previewChips, type ComplianceCategory } from "./model";

/** Asks for the industry once; it only previews the catalogue and creates nothing. */
export function FirstRunStep({ onDone }: { onDone: () => void }) {
  const [industry, setIndustry] = useState<string | null>(null);
  const [rows, setRows] = useState<ComplianceCategory[]>([]);
  const [saving, setSaving] = useState(false);

  const choose = async (key: string) => {
    setIndustry(key);
    try {
      setRows(await call("get_compliance_categories", { industry: (key === "other" ? null : key) ?? null }));
    } catch {
      // The preview stays as it was.
    }
  };

  const start = async () => {
    if (!industry) return;
    setSaving(true);
    try {
      await call("save_setting", { key: "wardel_industry", value: industry });
      await call("save_setting", { key: "wardel_onboarded", value: "true" });
      onDone();
    } catch {
      setSaving(false);
    }
  };

  const preview = previewChips(rows);
  return (
    <div className="screen screen--narrow wardel-first-run">
      <div className="card wardel-first-run__card">
        <div className="empty-state__icon">
          <ShieldCheck size={22} />
        </div>
        <h1 className="screen__title">Welcome to Wardel</h1>
        <p className="screen__subtitle">
          Let's set up your compliance tracker. Select your industry to get relevant document templates.
        </p>
        <div className="industry-list" role="group" aria-label="Industry">
          {INDUSTRIES.map((i) => (
            <button
              type="button"
              key={i.key}
              className={`industry ${industry === i.key ? "industry--on" : ""}`}
              aria-pressed={industry === i.key}
              onClick={() => void choose(i.key)}
            >
              {i.label}
            </button>
          ))}
        </div>
        {rows.length > 0 && (
          <div className="template-preview">
            <p>We'll pre-load {rows.length} document templates including:</p>
            <div className="chip-row">
              {preview.chips.map((c, i) => (
                <span key={`${c}-${i}`} className="chip chip--static">
                  {c}
                </span>
              ))}
            </div>
            {preview.more > 0 && <p className="template-preview__more">+{preview.more} more</p>}
          </div>
        )}
        <button type="button" className="btn btn--primary" disabled={!industry || saving} onClick={() => void start()}>
          {saving && <Spinner />}
          Get Started
        </button>
      </div>
    </div>
  );
}
