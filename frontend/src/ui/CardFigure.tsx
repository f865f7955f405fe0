// A figure (an amount, a count, a percentage) in a card: always whole and on
// one line. When its box is too narrow for it at the card's type size it is
// set smaller; only when even the smallest size would not do is it written
// short ($-380.7k), the whole figure staying its tooltip and accessible name.
import { useLayoutEffect, useRef, useState, type ElementType } from "react";
import { shortFigure } from "./figureText";
import "./figure.css";

/** The smallest share of the card's type size a figure is set at before it is written short. */
const MIN_SCALE = 0.6;

let measurer: HTMLSpanElement | null = null;

/** Width of `text` set in the element's own type, off screen. */
function naturalWidth(el: HTMLElement, text: string): number {
  if (!measurer?.isConnected) {
    measurer = document.createElement("span");
    measurer.setAttribute("aria-hidden", "true");
    measurer.style.cssText = "position:absolute;left:-10000px;top:0;visibility:hidden;white-space:pre;pointer-events:none;";
    document.body.appendChild(measurer);
  }
  const style = getComputedStyle(el);
  for (const property of ["fontFamily", "fontSize", "fontWeight", "fontStyle", "fontStretch", "letterSpacing", "fontVariantNumeric", "fontFeatureSettings", "textTransform"] as const) {
    measurer.style[property] = style[property];
  }
  measurer.textContent = text;
  const width = measurer.getBoundingClientRect().width;
  // Left empty, so no search of the page's text ever finds a second copy.
  measurer.textContent = "";
  return width;
}

interface Fit {
  /** The type size in px when set smaller than the card's own, else null. */
  size: number | null;
  short: string | null;
}

const whole: Fit = { size: null, short: null };

/** How the figure fits its box at the card's own type size, read with any size of ours taken off. */
function fitInto(el: HTMLElement, text: string): Fit {
  const ours = el.style.fontSize;
  el.style.fontSize = "";
  try {
    const room = el.clientWidth;
    if (room <= 0) return whole;
    const base = parseFloat(getComputedStyle(el).fontSize);
    const width = naturalWidth(el, text);
    // A pixel of slack, so rounding between the measurer and the box never tips the figure over.
    if (width <= room) return whole;
    const scale = (room - 1) / width;
    if (scale >= MIN_SCALE) return { size: base * scale, short: null };
    const short = shortFigure(text);
    if (short === null) return { size: base * scale, short: null };
    return { size: base * Math.min(1, (room - 1) / naturalWidth(el, short)), short };
  } finally {
    el.style.fontSize = ours;
  }
}

export function CardFigure({ text, className = "", as: Tag = "div", testId }: {
  text: string | number;
  className?: string;
  as?: ElementType;
  testId?: string;
}) {
  const full = String(text);
  const box = useRef<HTMLElement>(null);
  const [fit, setFit] = useState<Fit>(whole);

  useLayoutEffect(() => {
    const el = box.current;
    if (!el) return;
    const refit = () => {
      const next = fitInto(el, full);
      setFit((prev) => (prev.short === next.short && Math.abs((prev.size ?? 0) - (next.size ?? 0)) < 0.1 ? prev : next));
    };
    refit();
    if (typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(refit);
    observer.observe(el);
    // The card's face may arrive after the first measure.
    void document.fonts?.ready.then(refit);
    return () => observer.disconnect();
  }, [full]);

  return (
    <Tag
      ref={box}
      className={`figure ${className}`}
      data-testid={testId}
      style={fit.size === null ? undefined : { fontSize: `${fit.size}px` }}
      title={fit.short ? full : undefined}
      aria-label={fit.short ? full : undefined}
    >
      {fit.short ?? full}
    </Tag>
  );
}
