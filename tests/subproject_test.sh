#!/usr/bin/env bash
# subproject_test.sh SOURCE: builds a project that takes in the source tree
# with add_subdirectory, runs its programs, and checks that installing that
# project installs its programs and nothing of at2ansi's.
set -euo pipefail
source=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake -S "$source/tests/subproject" -B "$work/build" -DAT2ANSI_SOURCE="$source" >/dev/null
cmake --build "$work/build" -j "$(nproc)" >/dev/null
"$work/build/consumer"
"$work/build/c_consumer"

cmake --install "$work/build" --prefix "$work/prefix" >/dev/null
installed=$(cd "$work/prefix" && find . -type f | sort)
if [ "$installed" != "$(printf './bin/c_consumer\n./bin/consumer')" ]; then
  echo "installing the parent project installed:"
  echo "$installed"
  exit 1
fi
if [ -e "$work/build/CPackConfig.cmake" ]; then
  echo "the parent project got at2ansi's package rules"
  exit 1
fi
