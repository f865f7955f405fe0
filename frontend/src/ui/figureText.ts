// A figure's short form, for a box too narrow for the whole of it even when
// set small: the number part in thousands, millions, billions or trillions
// with one decimal ("-$380,665.42" gives "-$380.7k"), whatever stands before
// or after it kept. Past a thousand trillion the trillions are grouped as
// every other figure is ("$271,186,240T"). Text without a number of four
// digits or more has no short form.

const numberPart = /^([^\d]*?)(\d{1,3}(?:,\d{3})+|\d{4,})(?:\.\d+)?(.*)$/;

const scales: [number, string][] = [
  [1e12, "T"],
  [1e9, "B"],
  [1e6, "M"],
  [1e3, "k"],
];

export function shortFigure(text: string): string | null {
  const m = numberPart.exec(text);
  if (!m) return null;
  const [, before, digits, after] = m;
  const value = Number(digits.replaceAll(",", ""));
  for (const [i, [size, unit]] of scales.entries()) {
    if (value < size) continue;
    const scaled = Math.round((value / size) * 10) / 10;
    // 999,950 is 1M, not 1,000k.
    if (scaled >= 1000 && i > 0) {
      const [larger, largerUnit] = scales[i - 1];
      return `${before}${scaledFormat.format(Math.round((value / larger) * 10) / 10)}${largerUnit}${after}`;
    }
    return `${before}${scaledFormat.format(scaled)}${unit}${after}`;
  }
  return null;
}

// One decimal, left out when it is 0; grouped as the page's other figures are.
const scaledFormat = new Intl.NumberFormat("en-AU", { maximumFractionDigits: 1 });
