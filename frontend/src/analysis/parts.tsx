// The pieces every analysis screen is built from: one load of the screen's
// lists, the header, the empty state, figure cards, chart and table frames and
// the link that hands a question to the analyst.
import { Database, TrendingDown, TrendingUp } from "lucide-react";
import { useEffect, useState, type ReactNode } from "react";
import { Link } from "react-router-dom";
import { changeMarks, moneyAxisTicks } from "../figures/figures";
import { SkeletonAnalysisPage } from "../ui/Skeleton";
import { paths } from "../lib/paths";
import { useAssistantSettings } from "../session/stores";
import { CardFigure } from "../ui/CardFigure";
import { formatMoneyThousands } from "../lib/format";
import "./analysis.css";

/**
 * Sends every request of a screen at once and waits for all of them. When any
 * fails none of the answers is taken: the screen falls back to `empty`, which
 * shows its empty state rather than figures from half its lists.
 */
export function useScreenLoad<T>(load: () => Promise<T>, empty: T): { loading: boolean; data: T } {
  const [state, setState] = useState<{ loading: boolean; data: T }>({ loading: true, data: empty });
  useEffect(() => {
    let live = true;
    load().then(
      (data) => live && setState({ loading: false, data }),
      () => live && setState({ loading: false, data: empty }),
    );
    return () => {
      live = false;
    };
    // One load per opening of the screen.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);
  return state;
}

export function ScreenHeader({ title, subtitle }: { title: string; subtitle: string }) {
  return (
    <header className="screen__header">
      <h1 className="screen__title">{title}</h1>
      <p className="screen__subtitle">{subtitle}</p>
    </header>
  );
}

/** The loading placeholder of an analysis screen with `cards` figure cards. */
export function LoadingScreen({ cards }: { cards: number }) {
  return (
    <div className="screen analysis" data-testid="analysis-skeleton">
      <SkeletonAnalysisPage columns={cards} />
    </div>
  );
}

export function EmptyScreen({ title, subtitle, heading, text }: { title: string; subtitle: string; heading: string; text: string }) {
  return (
    <div className="screen analysis">
      <ScreenHeader title={title} subtitle={subtitle} />
      <div className="empty-state">
        <div className="empty-state__icon"><Database size={22} /></div>
        <h2 className="empty-state__title">{heading}</h2>
        <p className="empty-state__text">{text}</p>
        <Link className="btn btn--primary" to={paths.dataSources}>Connect Data Sources</Link>
      </div>
    </div>
  );
}

/**
 * A change's size with what it compares (" vs last month"), its arrow by direction and its colour
 * by whether it is good news.
 */
export function ChangeMark({ change, higherIsBetter = true, suffix = " vs last month" }: {
  change: number;
  higherIsBetter?: boolean;
  suffix?: string;
}) {
  const marks = changeMarks(change, higherIsBetter);
  const Arrow = marks.direction === "up" ? TrendingUp : TrendingDown;
  return (
    <span className={`change-mark change-mark--${marks.good ? "good" : "bad"}`} data-direction={marks.direction}>
      <Arrow size={15} aria-hidden="true" />
      {marks.size}{suffix}
    </span>
  );
}

export function StatCard({ label, value, children, testId }: { label: string; value: ReactNode; children?: ReactNode; testId?: string }) {
  return (
    <div className="card stat-card" data-testid={testId}>
      <div className="stat-card__label">{label}</div>
      {typeof value === "string" || typeof value === "number" ? <CardFigure className="stat-card__value" text={value} /> : <div className="stat-card__value">{value}</div>}
      {children && <div className="stat-card__line">{children}</div>}
    </div>
  );
}

export function CardRow({ children }: { children: ReactNode }) {
  return <div className="stat-row">{children}</div>;
}

export function Panel({ title, action, children, className = "" }: { title: string; action?: ReactNode; children: ReactNode; className?: string }) {
  return (
    <section className={`card panel ${className}`}>
      <div className="panel__head">
        <h2 className="panel__title">{title}</h2>
        {action}
      </div>
      {children}
    </section>
  );
}

/** A table of figures: the first column reads as a name, the others as numbers. */
export function FigureTable({ label, head, rows }: { label: string; head: string[]; rows: ReactNode[][] }) {
  return (
    <table className="figure-table" aria-label={label}>
      <thead>
        <tr>{head.map((h) => <th key={h} scope="col">{h}</th>)}</tr>
      </thead>
      <tbody>
        {rows.map((cells, r) => (
          <tr key={r}>{cells.map((cell, c) => <td key={c}>{cell}</td>)}</tr>
        ))}
      </tbody>
    </table>
  );
}

/** "Ask <analyst>" leading to the chat with `question` (already in query form, blanks as "+"). */
export function AskLink({ question, children }: { question: string; children?: ReactNode }) {
  const aiName = useAssistantSettings((s) => s.aiName);
  return <Link className="ask-link" to={question}>{children ?? `Ask ${aiName}`}</Link>;
}

export function ChatPrompt({ lead, tail, question }: { lead: string; tail: string; question: string }) {
  return (
    <p className="chat-prompt">
      {lead} <AskLink question={question} /> {tail}
    </p>
  );
}

/** Shared look of the charts: axis text, grid and tooltip. */
export const chartStyle = {
  tick: { fontSize: 11, fill: "#79716a" },
  grid: "#eeebe6",
  tooltip: { borderRadius: 8, borderColor: "#e6e1da", fontSize: 13 },
  label: { fontWeight: 600, color: "#1f1c19" },
  revenue: "#3f9b62",
  expenses: "#d08a12",
  profit: "#7ba3c9",
  margin: "#4a433c",
  industry: "#a89d90",
  ink: "#4a433c",
  legendText: "#3d3833",
} as const;

/**
 * Props of a chart's legend. Its names are set in the page's text colour, not
 * in their series' colour, which for a light series is too faint to read.
 */
export const legendProps = {
  wrapperStyle: { fontSize: 12 },
  itemSorter: null,
  formatter: (name: string) => <span style={{ color: chartStyle.legendText }}>{name}</span>,
} as const;

/** Props of a vertical money axis in whole thousands spanning `values`. */
export function moneyAxis(values: readonly number[]) {
  const ticks = moneyAxisTicks(values);
  return {
    ticks,
    domain: [ticks[0], ticks[ticks.length - 1]] as [number, number],
    tickFormatter: formatMoneyThousands,
    tick: chartStyle.tick,
    tickLine: false,
    axisLine: false,
    width: 56,
    interval: 0 as const,
  };
}

/** The same money scale laid along the bottom of a chart of horizontal bars. */
export function horizontalMoneyAxis(values: readonly number[]) {
  const { width: _width, ...axis } = moneyAxis(values);
  return axis;
}
