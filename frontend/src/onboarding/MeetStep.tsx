import { BarChart3, Cloud, Info, Lightbulb, ShieldCheck, Target } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { ProviderPolicies } from "../assistants/ProviderPolicies";
import { ReadinessNote, useLocalRuntime } from "../assistants/Readiness";
import { analystReadiness } from "../assistants/readiness";
import { answeringModel, modelDisplayName } from "../assistants/localModels";
import { analystFeatures, comparisonNote, modeColors, modeComparisonRows, modeNote, privateUnavailableNote, type OnboardingData } from "./steps";
import { Modal } from "../ui/Modal";

const featureIcons = [BarChart3, Target, Lightbulb];

export function MeetStep({ data, onChange, onNext, onBack }: {
  data: OnboardingData;
  onChange: (partial: Partial<OnboardingData>) => void;
  onNext: () => void;
  onBack: () => void;
}) {
  const [comparing, setComparing] = useState(false);
  // Private needs the local runtime on this computer: say so when it is missing, and where to get it.
  const runtime = useLocalRuntime(data.aiMode === "local");
  const readiness = analystReadiness({
    mode: "local", settingsLoaded: true, keyLoaded: true, keyConfigured: false, runtime: runtime.runtime,
    starting: false, model: answeringModel(null), modelName: modelDisplayName(null),
  });
  const runtimeMissing = data.aiMode === "local" && readiness.state === "unavailable" && readiness.kind === "not-installed";
  // Why Private is not taken, where the owner is looking: the note can sit below the fold.
  const reason = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (runtimeMissing) reason.current?.scrollIntoView?.({ block: "nearest" });
  }, [runtimeMissing]);
  const note = comparisonNote(data.aiName);
  const modes = [
    { value: "local", label: "Private", note: "Free, runs on your computer", color: modeColors.local, Icon: ShieldCheck },
    { value: "cloud", label: "Cloud", note: "Fast, uses your API key", color: modeColors.cloud, Icon: Cloud },
  ];
  return (
    <div className="wizard-panel">
      <div className="persona-badge" aria-hidden="true">K</div>
      <h1 className="wizard-panel__title">Meet Kavel, your AI business advisor</h1>
      <p className="wizard-panel__text">
        Kavel analyzes your business data and gives you clear, actionable insights so you can make smarter decisions, faster.
      </p>
      <ul className="feature-list">
        {analystFeatures.map((f, i) => {
          const Icon = featureIcons[i];
          return (
            <li key={f.label} className="feature-list__item">
              <span className="feature-list__icon"><Icon size={16} aria-hidden="true" /></span>
              <span>
                <span className="feature-list__label">{f.label}</span>
                <span className="feature-list__description">{f.description}</span>
              </span>
            </li>
          );
        })}
      </ul>
      <label className="field">
        <span className="field__label">What would you like to name your AI advisor?</span>
        {/* The step opens on its first question, as the country and award steps do. */}
        <input
          className="input"
          placeholder="Kavel"
          value={data.aiName}
          autoFocus
          onChange={(e) => onChange({ aiName: e.target.value })}
        />
        <span className="field__hint">Default: Kavel. You can change this later.</span>
      </label>
      <div className="field">
        <span className="field__label" id="ai-mode-label">AI processing mode</span>
        <div className="mode-cards" role="radiogroup" aria-labelledby="ai-mode-label">
          {modes.map(({ value, label, note, color, Icon }) => {
            // Private without the runtime is not stored, so it is not shown as chosen.
            const unavailable = value === "local" && runtimeMissing;
            const chosen = data.aiMode === value && !unavailable;
            return (
              <button
                key={value}
                type="button"
                role="radio"
                aria-checked={chosen}
                aria-describedby={unavailable ? "private-unavailable" : undefined}
                className={`choice-card mode-card${chosen ? " is-selected" : ""}${unavailable ? " is-unavailable" : ""}`}
                style={chosen ? { borderColor: color, boxShadow: `0 0 0 1px ${color}` } : undefined}
                onClick={() => {
                  onChange({ aiMode: value });
                  // Picked again: why it cannot be taken is shown where the owner is looking.
                  if (unavailable) reason.current?.scrollIntoView?.({ block: "nearest" });
                }}
              >
                <Icon size={18} style={{ color }} aria-hidden="true" />
                <span className="mode-card__label">{label}</span>
                <span className="mode-card__note">{note}</span>
              </button>
            );
          })}
        </div>
        <div ref={reason} id="private-unavailable">
          <p className="field__hint" data-testid="mode-note">
            {runtimeMissing ? privateUnavailableNote : modeNote(data.aiMode, data.aiName)}
          </p>
          {runtimeMissing && <ReadinessNote readiness={readiness} starting={false} onStart={() => {}} />}
        </div>
        <button type="button" className="link-button link-button--start" onClick={() => setComparing(true)}>Compare both</button>
      </div>
      <div className="wizard-panel__buttons">
        <button type="button" className="btn btn--secondary btn--large" onClick={onBack}>Back</button>
        <button type="button" className="btn btn--primary btn--large" onClick={onNext}>Continue</button>
      </div>
      {comparing && (
        <Modal title="Private vs Cloud" closeLabel="Close comparison" className="modal compare" onClose={() => setComparing(false)}>
          <table className="compare__table">
            <thead>
              <tr>
                <th />
                <th style={{ color: modeColors.local }}>Private</th>
                <th style={{ color: modeColors.cloud }}>Cloud</th>
              </tr>
            </thead>
            <tbody>
              {modeComparisonRows.map((r) => (
                <tr key={r.label}>
                  <th scope="row">{r.label}</th>
                  <td>{r.local}</td>
                  <td>{r.cloud}</td>
                </tr>
              ))}
            </tbody>
          </table>
          <div className="compare__note" data-testid="compare-note">
            <Info size={16} className="compare__mark" aria-hidden="true" />
            <div>
              <p><strong>{note.lead}</strong> {note.text}</p>
              <ProviderPolicies />
            </div>
          </div>
          <div className="modal__actions">
            <button type="button" className="btn btn--secondary" onClick={() => setComparing(false)}>Close</button>
          </div>
        </Modal>
      )}
    </div>
  );
}
