#!/usr/bin/env bash
# c_manual_test.sh HEADER VERSION MANDIR|BUILD: every function that HEADER
# declares has its page in section 3 of MANDIR (the installed manual, whose
# pages may be gzipped, as packages install them), or of what BUILD installs
# as its manual: `man 3 NAME` finds a page that names it, formats it
# without a warning, and says VERSION; and libat2ansi(3) lists every error
# code of HEADER with its value.
set -euo pipefail
header=$1 version=$2 place=$3

mandir=$place
if [ -e "$place/cmake_install.cmake" ]; then
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  cmake --install "$place" --component manual --prefix "$work" >/dev/null
  mandir=$work/share/man
fi

functions=$(sed -n 's/^AT2ANSI_API [^(]*[ *]\([a-z0-9_]*\)(.*/\1/p' "$header")
[ -n "$functions" ] || { echo "$header declares no function"; exit 1; }
failed=0
for function in $functions; do
  if ! page=$(man -M "$mandir" -w 3 "$function" 2>/dev/null); then
    echo "$function: no page in section 3 of $mandir"
    failed=1
    continue
  fi
  warnings=$(MANWIDTH=80 man --warnings -M "$mandir" 3 "$function" 2>&1 >/dev/null)
  # Wide enough that no name is broken across lines.
  text=$(MANWIDTH=1000 man -M "$mandir" 3 "$function" 2>/dev/null)
  if [ -n "$warnings" ]; then
    echo "$function: $page formats with warnings:"
    echo "$warnings"
    failed=1
  fi
  if ! sed -n '/^NAME/,/^[A-Z]/p' <<<"$text" | grep -qw -- "$function"; then
    echo "$function: the NAME section of its page does not name it"
    failed=1
  fi
  if ! grep -q "^at2ansi $version  " <<<"$text"; then
    echo "$function: its page does not say version $version"
    failed=1
  fi
done

# The codes are the names defined as a plain number (flags are unsigned).
codes=$(sed -n 's/^#define \(AT2ANSI_[A-Z0-9_]*\) \([0-9][0-9]*\)\( .*\)\{0,1\}$/\1 (\2)/p' "$header")
[ -n "$codes" ] || { echo "$header defines no error code"; exit 1; }
if ! text=$(MANWIDTH=1000 man -M "$mandir" 3 libat2ansi 2>/dev/null); then
  echo "libat2ansi: no page in section 3 of $mandir"
  exit 1
fi
# The Errors subsection, up to the next heading.
errors=$(sed -n '/^   Errors$/,/^[^ ]\|^   [^ ]/p' <<<"$text")
while read -r code; do
  if ! grep -qwF -- "$code" <<<"$errors"; then
    echo "libat2ansi(3) does not list the error code $code under Errors"
    failed=1
  fi
done <<<"$codes"
exit $failed
