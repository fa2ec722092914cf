#!/usr/bin/env bash
# abi_check.sh BASELINE LIBRARY HEADERS: holds a shared library built with
# debugging information against the ABI of the release recorded in
# BASELINE (written by abidw). Prints every change; fails on one that breaks
# programs built against that release. A compatible change, such as a new
# function or a field added at the end of Options, is reported and passes.
set -uo pipefail
baseline=$1 library=$2 headers=$3

abidiff --headers-dir2 "$headers" "$baseline" "$library"
status=$?
# abidiff's status is a set of bits: 1 and 2 its own errors, 4 a change of
# the ABI, 8 a change that is incompatible.
if ((status & 3)); then
  echo "abidiff could not compare the library with $baseline"
  exit 1
fi
if ((status & 8)); then
  echo "the ABI changed incompatibly since $baseline: that needs a new SOVERSION and a new baseline"
  exit 1
fi
((status & 4)) && echo "the ABI grew compatibly since $baseline" || echo "the ABI is the one of $baseline"
