#!/usr/bin/env bash
# Configures and builds everything (app, tools, tests, benchmarks) into build/.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
. "$here/scripts/node-env.sh"
build="${VANTREL_BUILD_DIR:-$here/build}"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
ninja -C "$build" ${VANTREL_BUILD_JOBS:+-j "$VANTREL_BUILD_JOBS"}
