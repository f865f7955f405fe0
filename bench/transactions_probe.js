// Body of an async function run in the page once it has loaded, by bench/window_transactions.sh:
// once the sign-in screen stands (the page's own start-up calls are over), it loads every
// transaction `rounds` times, as a screen of figures does, and answers the milliseconds of each
// load (the request, the reply's bytes and their parse into rows) with the number of rows. In the
// application the rows come from `get_transactions` through the page's channel; in the bare window
// (no channel) the same bytes come from a file of its folder.
const rounds = 7;
const mark = "sign-in-painted";
if (!performance.getEntriesByName(mark, "mark").length) {
  await new Promise((resolve) => {
    const observer = new PerformanceObserver(() => {
      if (performance.getEntriesByName(mark, "mark").length) { observer.disconnect(); resolve(); }
    });
    observer.observe({ entryTypes: ["mark"] });
    setTimeout(resolve, 30000);
  });
}
const channel = window.webkit?.messageHandlers?.vantrel;
const load = channel
  ? async () => JSON.parse(await channel.postMessage({ cmd: "get_transactions", args: { limit: 2147483647 } }))
  : async () => (await fetch("/transactions.json")).json();
const times = [];
let rows = 0;
for (let i = 0; i < rounds; i++) {
  const start = performance.now();
  rows = (await load()).length;
  times.push(performance.now() - start);
}
return { times, rows };
