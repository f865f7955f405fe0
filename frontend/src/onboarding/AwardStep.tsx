import { Check, Search } from "lucide-react";
import { useState } from "react";
import { searchAwards, otherAwardId } from "./awards";
import { somethingElseChoice, type OnboardingData } from "./steps";

export function AwardStep({ data, onChange, onNext, onBack }: {
  data: OnboardingData;
  onChange: (partial: Partial<OnboardingData>) => void;
  onNext: () => void;
  onBack: () => void;
}) {
  const [query, setQuery] = useState("");
  const awards = searchAwards(query);
  const otherChosen = data.fairWorkAward === otherAwardId;
  return (
    <div className="wizard-panel">
      <h1 className="wizard-panel__title">Which Fair Work Award applies?</h1>
      <p className="wizard-panel__text">This determines which benchmarks and compliance info we show you.</p>
      <div className="award-search">
        <Search size={16} className="award-search__icon" aria-hidden="true" />
        <input
          className="input award-search__input"
          placeholder="Search awards..."
          aria-label="Search awards"
          value={query}
          autoFocus
          onChange={(e) => setQuery(e.target.value)}
        />
      </div>
      <div className="award-list" role="listbox" aria-label="Awards">
        {awards.length === 0 ? (
          <p className="award-list__none">No awards match your search.</p>
        ) : (
          awards.map((a) => {
            const chosen = data.fairWorkAward === a.id;
            return (
              <button
                key={a.id}
                type="button"
                role="option"
                aria-selected={chosen}
                className={`award-row${chosen ? " is-selected" : ""}`}
                onClick={() => onChange({ fairWorkAward: a.id, fairWorkAwardName: a.shortName })}
              >
                <span className="award-row__text">
                  <span className="award-row__short">{a.shortName}</span>
                  <span className="award-row__name">{a.name}</span>
                </span>
                {chosen && <Check size={16} className="award-row__check" aria-hidden="true" />}
              </button>
            );
          })
        )}
      </div>
      <button
        type="button"
        className={`award-row award-row--other${otherChosen ? " is-selected" : ""}`}
        aria-pressed={otherChosen}
        onClick={() => onChange(somethingElseChoice)}
      >
        <span className="award-row__text">
          <span className="award-row__short">Something else</span>
          <span className="award-row__name">My award isn't listed, or I'm not sure</span>
        </span>
        {otherChosen && <Check size={16} className="award-row__check" aria-hidden="true" />}
      </button>
      <div className="wizard-panel__buttons">
        <button type="button" className="btn btn--secondary btn--large" onClick={onBack}>Back</button>
        <button type="button" className="btn btn--primary btn--large" disabled={!data.fairWorkAward} onClick={onNext}>Continue</button>
      </div>
    </div>
  );
}
