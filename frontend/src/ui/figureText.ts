// A figure's short form, for a box too narrow for the whole of it even when
// set small: the number part in thousands, millions or billions with one
// decimal ("-$380,665.42" gives "-$380.7k"), whatever stands before or after
// it kept. Text without a number of four digits or more has no short form.

const numberPart = /^([^\d]*?)(\d{1,3}(?:,\d{3})+|\d{4,})(?:\.\d+)?(.*)$/;

const scales: [number, string][] = [
  [1e9, "B"],
  [1e6, "M"],
  [1e3, "k"],
];

export function shortFigure(text: string): string | null {
  const m = numberPart.exec(text);
  if (!m) return null;
  const [, before, digits, after] = m;
  const value = Number(digits.replaceAll(",", ""));
  for (const [size, unit] of scales) {
    if (value >= size) {
      // One decimal, left out when it is 0.
      const scaled = (value / size).toFixed(1).replace(/\.0$/, "");
      return `${before}${scaled}${unit}${after}`;
    }
  }
  return null;
}
