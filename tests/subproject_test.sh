#!/usr/bin/env bash
# subproject_test.sh SOURCE: builds projects that take in the source tree as
# a part of their own, by add_subdirectory and by FetchContent from the tree
# and from an archive of it, in C and C++ and in C alone. Each runs its
# programs, builds nothing of the command, and installs its own programs and
# nothing of at2ansi's.
set -euo pipefail
source=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# What a release archive holds for a build, under one folder.
archive=$work/at2ansi.tar.gz
tar -czf "$archive" -C "$source" --transform 's|^|at2ansi/|' CMakeLists.txt LICENSE cmake command docs include lib

# How the project takes at2ansi in, where from, and the project's languages.
cases=(
  "add_subdirectory AT2ANSI_SOURCE=$source C;CXX"
  "add_subdirectory AT2ANSI_SOURCE=$source C"
  "SOURCE_DIR AT2ANSI_SOURCE=$source C;CXX"
  "URL AT2ANSI_URL=$archive C"
)
for case in "${cases[@]}"; do
  read -r with from languages <<<"$case"
  echo "== at2ansi by $with in a project of $languages"
  build=$work/build-$with-${languages/;/-} prefix=$work/prefix-$with-${languages/;/-}
  cmake -S "$source/tests/subproject" -B "$build" -DLANGUAGES="$languages" -DAT2ANSI_WITH="$with" -D"$from" >/dev/null
  cmake --build "$build" -j 4 >/dev/null
  "$build/c_consumer"
  programs=./bin/c_consumer
  if [ "$languages" != C ]; then
    "$build/consumer"
    programs=$(printf '%s\n' ./bin/c_consumer ./bin/consumer)
  fi

  built=$(find "$build" -type f -name 'at2ansi' -perm -u+x)
  if [ -n "$built" ]; then
    echo "the parent project built the command: $built"
    exit 1
  fi
  cmake --install "$build" --prefix "$prefix" >/dev/null
  installed=$(cd "$prefix" && find . -type f | sort)
  if [ "$installed" != "$programs" ]; then
    echo "installing the parent project installed:"
    echo "$installed"
    exit 1
  fi
  if [ -e "$build/CPackConfig.cmake" ]; then
    echo "the parent project got at2ansi's package rules"
    exit 1
  fi
done
