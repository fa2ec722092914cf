#!/usr/bin/env bash
# install_test.sh BUILD SOURCE: installs the build into a fresh prefix, then
# builds a small C++ and a small C program against it through the CMake
# package (the C one also from a project in C alone) and through pkg-config,
# with each of g++/gcc and clang++/clang that is at hand whatever compiled the
# build, and runs them.
set -euo pipefail
build=$1 source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --install "$build" --prefix "$work/prefix" >/dev/null
"$work/prefix/bin/at2ansi" --version
test -f "$work/prefix/share/man/man1/at2ansi.1"
test -f "$work/prefix/include/at2ansi/at2ansi.h"
test -f "$work/prefix/share/doc/at2ansi/LICENSE"

export PKG_CONFIG_PATH
PKG_CONFIG_PATH=$(dirname "$(find "$work/prefix" -name at2ansi.pc)")
libdir=$(pkg-config --variable=libdir at2ansi)

tried=0
for compilers in "g++ gcc" "clang++ clang"; do
  read -r cxx cc <<<"$compilers"
  command -v "$cxx" >/dev/null && command -v "$cc" >/dev/null || continue
  echo "== consumers built with $cxx and $cc"
  for languages in "C;CXX" C; do
    consumer=$work/consumer-$cc-${languages/;/-}
    CXX=$cxx CC=$cc cmake -S "$source/tests/consumer" -B "$consumer" -DCMAKE_PREFIX_PATH="$work/prefix" \
      -DLANGUAGES="$languages" >/dev/null
    cmake --build "$consumer" >/dev/null
    "$consumer/c_consumer"
    [ "$languages" = C ] || "$consumer/consumer"
  done

  # shellcheck disable=SC2046 # the flags are meant to split
  "$cxx" -std=c++17 "$source/tests/consumer/main.cpp" $(pkg-config --cflags --libs at2ansi) \
    -Wl,-rpath,"$libdir" -o "$work/by-pkg-config-$cxx"
  "$work/by-pkg-config-$cxx"
  # A C program links with the flags of an ordinary link, and of a static one.
  for static in "" --static; do
    # shellcheck disable=SC2046
    "$cc" -std=c99 "$source/tests/consumer/main.c" $(pkg-config --cflags --libs ${static:+"$static"} at2ansi) \
      -Wl,-rpath,"$libdir" -o "$work/by-pkg-config-$cc$static"
    "$work/by-pkg-config-$cc$static"
  done
  tried=$((tried + 1))
done
((tried > 0)) || { echo "no compiler pair to build the consumers with"; exit 1; }
