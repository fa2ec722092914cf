#!/usr/bin/env bash
# readme_python_test.sh README BUILD|--installed PYTHON: runs the Python
# example of the README's "Embedding the library" section as the README says
# to: saved as example.py and started by the README's own commands, in a
# folder where the build directory that they name is BUILD, a shared build;
# or with --installed, started alone, as the installed library serves it.
# PYTHON is the python3 that they start.
set -euo pipefail
readme=$1 build=$2 python=$3

section=$(sed -n '/^## Embedding the library/,/^## /p' "$readme")
example=$(sed -n '/^```python$/,/^```$/p' <<<"$section" | sed '1d;$d')
# The first sh block after "From Python"; read to its end, so that no
# writer of the pipe is cut off, which pipefail would take for a failure.
commands=$(sed -n '/^From Python/,$p' <<<"$section" |
  awk '/^```sh$/ && !done { inside = 1; next } inside && /^```$/ { inside = 0; done = 1 } inside')
build_line=$(grep '^cmake ' <<<"$commands" || true)
directory=$(grep -o -- '-B [^ ]*' <<<"$build_line" | head -n 1 | cut -c 4-)
if [ -z "$example" ] || [ -z "$directory" ]; then
  echo "$readme has no Python example with the commands that build and run it under \"Embedding the library\""
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '%s\n' "$example" >"$work/example.py"
if [ "$build" = --installed ]; then
  commands="python3 example.py"
else
  ln -s "$build" "$work/$directory"
  commands=$(grep -v '^cmake ' <<<"$commands")
fi
# BUILD is built already; the other commands run as they stand, in Python's
# development mode, and without a library path of the caller's.
cd "$work"
env -u LD_LIBRARY_PATH PATH="$(dirname "$python"):$PATH" PYTHONDEVMODE=1 bash -euo pipefail -c "$commands"
echo "the README's Python example ran"
