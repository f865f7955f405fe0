#!/usr/bin/env bash
# The command library and its unit tests run without a display stack: fails
# when any binary given here loads GTK, GDK, WebKit or libnotify.
set -euo pipefail
status=0
for binary in "$@"; do
  libraries=$(ldd "$binary")
  if grep -Ei 'lib(gtk|gdk|webkit|javascriptcoregtk|soup|notify)[-.0-9]' <<<"$libraries"; then
    echo "$binary loads toolkit libraries (above)" >&2
    status=1
  fi
done
exit $status
