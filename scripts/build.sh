#!/usr/bin/env bash
# Configures and builds everything (app, tools, tests, benchmarks) into build/.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
. "$here/scripts/node-env.sh"
build="${VANTREL_BUILD_DIR:-$here/build}"
# VANTREL_WERROR=ON (the test command sets it) makes a warning in our own sources fail the build;
# unset, the build directory keeps what it was configured with.
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  ${VANTREL_WERROR:+-DVANTREL_WERROR="$VANTREL_WERROR"} "$@" >/dev/null
ninja -C "$build" ${VANTREL_BUILD_JOBS:+-j "$VANTREL_BUILD_JOBS"}
