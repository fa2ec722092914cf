#!/usr/bin/env bash
# manual_example_test.sh PAGE CC INCLUDE COMMAND SAMPLE LIBRARY...: compiles
# the program of the EXAMPLES section of the manual page PAGE as it stands
# there, a filter, as C99 with -pedantic, links it with LIBRARY and what
# follows it, and runs it on SAMPLE: it must write what COMMAND writes with
# the options that its flags stand for, -u and --vga.
set -euo pipefail
page=$1 cc=$2 include=$3 command=$4 sample=$5
shift 5

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The example as man shows it: groff's escape for a backslash undone.
sed -n '/^\.SH EXAMPLES/,/^\.SH /p' "$page" | sed -n '/^\.EX$/,/^\.EE$/p' | sed '/^\.E[XE]$/d; s/\\e/\\/g' \
  >"$work/filter.c"
if ! grep -q 'int main' "$work/filter.c"; then
  echo "$page has no program under EXAMPLES"
  exit 1
fi
"$cc" -std=c99 -pedantic -Wall -Wextra -Werror -I"$include" "$work/filter.c" "$@" -o "$work/filter" \
  -Wl,-rpath,"$(dirname "$1")"
"$work/filter" <"$sample" >"$work/by-filter"
"$command" -q -u --vga "$sample" "$work/by-command"
cmp "$work/by-filter" "$work/by-command"
echo "the example of $(basename "$page") compiled as C99 and wrote what the command writes"
