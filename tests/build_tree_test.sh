#!/usr/bin/env bash
# build_tree_test.sh BUILD SOURCE: a program finds the package in the build
# tree, as it would in an installed one, and links and runs.
set -euo pipefail
build=$1 source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake -S "$source/tests/consumer" -B "$work/consumer" -DCMAKE_PREFIX_PATH="$build" >/dev/null
cmake --build "$work/consumer" >/dev/null
"$work/consumer/consumer"
"$work/consumer/c_consumer"
