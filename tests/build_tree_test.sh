#!/usr/bin/env bash
# build_tree_test.sh BUILD SOURCE: a program finds the package in the build
# tree, as it would in an installed one, and links and runs, from a project
# in C and C++ and from one in C alone.
set -euo pipefail
build=$1 source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for languages in "C;CXX" C; do
  consumer=$work/consumer-${languages/;/-}
  cmake -S "$source/tests/consumer" -B "$consumer" -DCMAKE_PREFIX_PATH="$build" -DLANGUAGES="$languages" >/dev/null
  cmake --build "$consumer" >/dev/null
  "$consumer/c_consumer"
  [ "$languages" = C ] || "$consumer/consumer"
done
