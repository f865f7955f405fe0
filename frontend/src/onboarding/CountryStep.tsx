import { Globe } from "lucide-react";
import { useState } from "react";
import { supportedCountries } from "./countries";
import { countryHeading, type OnboardingData } from "./steps";

export function CountryStep({ data, userName, onChange, onNext }: {
  data: OnboardingData;
  userName: string;
  onChange: (partial: Partial<OnboardingData>) => void;
  onNext: () => void;
}) {
  const [notAvailable, setNotAvailable] = useState(false);
  return (
    <div className="wizard-panel">
      <h1 className="wizard-panel__title">{countryHeading(userName)}</h1>
      <p className="wizard-panel__text">This helps us tailor your experience.</p>
      {notAvailable ? (
        <div className="not-available">
          <Globe size={36} className="not-available__icon" aria-hidden="true" />
          <p className="not-available__title">We're not available in your country yet</p>
          <p className="wizard-panel__text">
            Vantrel is currently available in Australia and New Zealand. We're working on expanding to more countries soon.
          </p>
          <button type="button" className="link-button" onClick={() => setNotAvailable(false)}>Go back</button>
        </div>
      ) : (
        <>
          <div className="country-cards" role="radiogroup" aria-label="Country">
            {supportedCountries.map((c, i) => (
              <button
                key={c.code}
                // The step opens with the keyboard on the chosen country, or the first.
                autoFocus={data.country ? data.country === c.code : i === 0}
                type="button"
                role="radio"
                aria-checked={data.country === c.code}
                className={`choice-card country-card${data.country === c.code ? " is-selected" : ""}`}
                onClick={() => {
                  onChange({ country: c.code, countryName: c.name });
                  setNotAvailable(false);
                }}
              >
                <span className="country-card__flag" aria-hidden="true">{c.emoji}</span>
                <span className="country-card__name">{c.name}</span>
              </button>
            ))}
          </div>
          <button
            type="button"
            className="link-button"
            onClick={() => {
              onChange({ country: "", countryName: "" });
              setNotAvailable(true);
            }}
          >
            I'm in another country
          </button>
          <div className="wizard-panel__buttons">
            <button type="button" className="btn btn--primary btn--block btn--large" disabled={!data.country} onClick={onNext}>
              Continue
            </button>
          </div>
        </>
      )}
    </div>
  );
}
