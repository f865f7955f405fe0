#!/usr/bin/env bash
# libcurl, libnotify and ICU are opened when first needed, not at every start: fails when any
# binary given here names one of them (or libcurl's TLS and HTTP/2 libraries) among the
# libraries it loads.
set -euo pipefail
status=0
for binary in "$@"; do
  needed=$(readelf -d "$binary" | awk '/\(NEEDED\)/ { print $NF }')
  if grep -E 'lib(curl|notify|icuuc|icudata|nghttp2|ssh2|ldap)[-.]' <<<"$needed"; then
    echo "$binary loads at start-up what it should open on demand (above)" >&2
    status=1
  fi
done
exit $status
