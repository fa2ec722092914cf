#!/usr/bin/env bash
# install_test.sh BUILD SOURCE: installs the build into a fresh prefix, then
# builds a small program against it through the CMake package and through
# pkg-config, and runs both.
set -euo pipefail
build=$1 source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --install "$build" --prefix "$work/prefix" >/dev/null
"$work/prefix/bin/at2ansi" --version
test -f "$work/prefix/share/man/man1/at2ansi.1"

cmake -S "$source/tests/consumer" -B "$work/consumer" -DCMAKE_PREFIX_PATH="$work/prefix" >/dev/null
cmake --build "$work/consumer" >/dev/null
"$work/consumer/consumer"

export PKG_CONFIG_PATH
PKG_CONFIG_PATH=$(dirname "$(find "$work/prefix" -name at2ansi.pc)")
# shellcheck disable=SC2046 # the flags are meant to split
c++ -std=c++17 "$source/tests/consumer/main.cpp" $(pkg-config --cflags --libs at2ansi) -o "$work/by-pkg-config"
"$work/by-pkg-config"
