#!/usr/bin/env bash
# exports_test.sh NM LIBRARY ABI: the shared library exports exactly the
# function and variable symbols of the ABI recorded in ABI (written by abidw
# on x86-64): the names of its C and C++ interfaces, and nothing else. A new
# public function joins the list when the ABI is recorded afresh.
set -euo pipefail
nm=$1 library=$2 abi=$3

exported=$("$nm" -D --defined-only --format=posix "$library" | cut -d' ' -f1 | sort -u)
recorded=$(sed -n '/<elf-\(function\|variable\)-symbols>/,/<\/elf-\(function\|variable\)-symbols>/s/^ *<elf-symbol name='"'"'\([^'"'"']*\)'"'"'.*/\1/p' "$abi" | sort -u)
if [ -z "$recorded" ]; then
  echo "$abi records no symbols"
  exit 1
fi

# Demangled, for people to read.
show() { c++filt 2>/dev/null || cat; }
unrecorded=$(comm -23 <(echo "$exported") <(echo "$recorded"))
missing=$(comm -13 <(echo "$exported") <(echo "$recorded"))
if [ -n "$unrecorded" ]; then
  echo "$library exports names that its recorded ABI, $abi, does not hold:"
  show <<<"$unrecorded"
fi
if [ -n "$missing" ]; then
  echo "$library does not export names that its recorded ABI, $abi, holds:"
  show <<<"$missing"
fi
[ -z "$unrecorded$missing" ] || exit 1
echo "$(wc -l <<<"$exported") names exported, those of $abi"
