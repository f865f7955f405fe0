export interface SupportedCountry {
  code: string;
  name: string;
  emoji: string;
}

/** The countries the application can be set up in; only Australia has awards. */
export const supportedCountries: readonly SupportedCountry[] = [
  { code: "AU", name: "Australia", emoji: "\u{1F1E6}\u{1F1FA}" },
  { code: "NZ", name: "New Zealand", emoji: "\u{1F1F3}\u{1F1FF}" },
];
