#!/usr/bin/env bash
# The project speaks for itself: no tracked file (code, comment, test, script, document) and no
# file name points at the outside document the product was first described in, its numbered
# sections or its chapter files. Lock files hold only what the package registry wrote and are
# left out. The words are put together from pieces below, so that this file does not find itself.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

doc='sp''ec'
section='[Pp]''art'
chapter='pie''ce'
pattern="(?i:\\b${doc}(?:ification)?s?\\b)|(?i:\\b${section}s?\\s+\\d+\\.\\d+)|(?i:${chapter}-0\\d)"
# A section named without its number still has its capital in mid-sentence, after "the" or "its".
pattern+="|\\b(?:the|its|their|this|that|each|every|which|a|one|these|those)\\s+P""arts?\\b"

# The tracked files of a checkout; without git, every file outside the build and package folders.
list_files() {
  if git -C "$here" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git -C "$here" ls-files -z
  else
    (cd "$here" && find . \( -name .git -o -name 'build*' -o -name node_modules -o -name dist \) -prune -o -type f \
      -printf '%P\0')
  fi
}

# The pattern itself, on lines it must find and lines it must leave: a pattern broken by an edit
# would otherwise pass every tree.
must_find=("as its ${doc^}ification says" "see the ${doc}." "P""art 9.103 and" "P""arts 5.102-5.103" \
  "from ${chapter}-05" "what the P""art gives" "as its P""arts describe it")
must_pass=("a specifier of the import" "a specific case" "the part before the first blank" "Part-time" \
  "Parts supplied by client" "part paid" "a piece of text")
for line in "${must_find[@]}"; do
  grep -qP "$pattern" <<<"$line" || { echo "FAIL: the pattern misses: $line"; exit 1; }
done
for line in "${must_pass[@]}"; do
  ! grep -qP "$pattern" <<<"$line" || { echo "FAIL: the pattern finds: $line"; exit 1; }
done

files=$(mktemp)
trap 'rm -f "$files"' EXIT
list_files | { grep -zvE '(^|/)package-lock\.json$' || true; } >"$files"
[ -s "$files" ] || { echo "FAIL: no files found under $here"; exit 1; }

status=0
names=$(tr '\0' '\n' <"$files" | grep -P "$pattern" || true)
if [ -n "$names" ]; then
  echo "File names that point at the outside document:"
  echo "$names"
  status=1
fi
# grep answers 1 for a batch without a hit, so the verdict is whether anything was printed.
lines=$(cd "$here" && xargs -0 grep -snIP "$pattern" -- <"$files" || true)
if [ -n "$lines" ]; then
  echo "Lines that point at the outside document:"
  echo "$lines"
  status=1
fi
exit $status
