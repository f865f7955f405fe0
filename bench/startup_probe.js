// Body of an async function run in the page once it has loaded (by the application's
// --test-script and by bare-webview's second argument). It answers the wall-clock time, in
// milliseconds since the epoch, at which the sign-in screen was first drawn, read from the mark
// the page leaves then; null when no mark came within 30 seconds. It answers only `hold`
// milliseconds later, so that the process is still there while the benchmark reads its memory.
const name = "sign-in-painted";
const hold = 3000;
const found = () => performance.getEntriesByName(name, "mark")[0] ?? null;
const mark = found() ?? await new Promise((resolve) => {
  const observer = new PerformanceObserver(() => {
    const m = found();
    if (m) { observer.disconnect(); clearTimeout(timer); resolve(m); }
  });
  observer.observe({ entryTypes: ["mark"] });
  const timer = setTimeout(() => { observer.disconnect(); resolve(found()); }, 30000);
});
await new Promise((resolve) => setTimeout(resolve, hold));
return mark === null ? null : performance.timeOrigin + mark.startTime;
