#!/usr/bin/env bash
# exports_test.sh NM LIBRARY: the shared library exports the names of its C
# and C++ interfaces, and nothing else.
set -euo pipefail
nm=$1 library=$2

demangled=$("$nm" -D --defined-only --format=posix -C "$library" | sed 's/ [A-Za-z] [0-9a-f]*.*$//')
for wanted in at2ansi_new at2ansi_convert at2ansi_finish at2ansi_free at2ansi_sauce_read at2ansi_sauce_write \
  'at2ansi::Convert' 'at2ansi::Converter::ConvertPiece' 'at2ansi::ReadSauce' 'at2ansi::WriteSauce'; do
  grep -q "^$wanted" <<<"$demangled" || { echo "$library does not export $wanted"; exit 1; }
done
others=$(grep -v -e '^at2ansi_' -e '^at2ansi::' <<<"$demangled" || true)
if [ -n "$others" ]; then
  echo "$library exports names that are not at2ansi's:"
  echo "$others"
  exit 1
fi
echo "$(wc -l <<<"$demangled") names exported, all at2ansi's"
