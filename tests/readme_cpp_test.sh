#!/usr/bin/env bash
# readme_cpp_test.sh README CXX INCLUDE LIBRARY: compiles the C++ examples of
# the README's "Embedding the library" section as they stand there, one after
# another, as C++17 with -pedantic as the README promises, links them with
# the library and runs them.
set -euo pipefail
readme=$1 cxx=$2 include=$3 library=$4

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sed -n '/^## Embedding the library/,/^## /p' "$readme" | sed -n '/^```cpp$/,/^```$/p' | sed '/^```/d' >"$work/app.cpp"
if [ ! -s "$work/app.cpp" ]; then
  echo "$readme has no C++ example under \"Embedding the library\""
  exit 1
fi
"$cxx" -std=c++17 -pedantic -Wall -Wextra -Werror -I"$include" "$work/app.cpp" "$library" -o "$work/app" \
  -Wl,-rpath,"$(dirname "$library")"
"$work/app" >"$work/shown"
grep -q 'Welcome' "$work/shown"
echo "the README's C++ example compiled as C++17 and ran"
