# Sourced by the window benchmarks (bench/startup.sh, bench/window_transactions.sh): what they share.
#
# Without a display the calling script re-runs itself under Xvfb with a private session bus; what
# those print (and the keyring daemon the bus starts) stays out of the report and is shown only on
# failure. Once under a display, the report goes to file descriptor 4, apart from anything the
# programs or services print, and the run gets a home and XDG folders of its own ($tmp), so the
# keyring the bus starts, dconf and the web views' caches write there and not into the caller's.
# Call as: . "$here/bench/window_bench.sh" "$@"

if [ -z "${DISPLAY:-}" ]; then
  scratch=$(mktemp -d)
  trap 'rm -rf "$scratch"' EXIT
  status=0
  VANTREL_BENCH_REPORT=$scratch/report xvfb-run -a -s "-screen 0 1600x1200x24" \
    dbus-run-session -- "$0" "$@" >"$scratch/log" 2>&1 || status=$?
  cat "$scratch/report" 2>/dev/null || true
  if [ "$status" -ne 0 ]; then
    echo "$(basename "$0") failed (status $status); its last lines:" >&2
    tail -n 20 "$scratch/log" >&2
  fi
  exit "$status"
fi

if [ -n "${VANTREL_BENCH_REPORT:-}" ]; then exec 4>"$VANTREL_BENCH_REPORT"; else exec 4>&1; fi
say() { printf "$@" >&4; }
fail() { say 'error: %s\n' "$*"; echo "error: $*" >&2; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/home" "$tmp/runtime"
chmod 700 "$tmp/runtime"
export HOME="$tmp/home" XDG_DATA_HOME="$tmp/data" XDG_CACHE_HOME="$tmp/cache" XDG_CONFIG_HOME="$tmp/config" \
  XDG_STATE_HOME="$tmp/state" XDG_RUNTIME_DIR="$tmp/runtime" NO_AT_BRIDGE=1

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
# stats VALUES... → "median [p10 – p90] min – max" (nearest rank)
stats() {
  printf '%s\n' "$@" | sort -g | awk '
    { v[NR] = $1 }
    function rank(p,  r) { r = int(p * NR + 0.999999); return v[r < 1 ? 1 : r] }
    END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
          printf "%.3f  [%.3f – %.3f]  %.3f – %.3f", m, rank(0.1), rank(0.9), v[1], v[NR] }'
}
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
